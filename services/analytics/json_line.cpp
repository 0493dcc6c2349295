/*
 * Builds one JSON text by appending to a single string, with each call adding a bracket, a key or
 * a value and returning the object for chaining. A value passes through BeforeValue first, which
 * decides on a comma from two pieces of state: whether a key was just written, and whether the
 * innermost open container is still empty. Keys and texts then go through Escaped, which relies on
 * SequenceLength to tell whole UTF-8 sequences from broken bytes. Nesting is not checked, so the
 * caller pairs the opens and closes.
 */
#include "services/analytics/json_line.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace services {
namespace {

// Bytes in the UTF-8 sequence starting at `s[i]`, or 0 when it is not a well-formed one.
size_t SequenceLength(std::string_view s, size_t i) {
  // The narrowed second-byte ranges keep out overlong forms (E0 80, F0 80) and code points above
  // U+10FFFF (F4 90). C3 A9 gives 2; a lone A9 gives 0.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads below, or a sequence cut off at the end would be read past the view.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

void JsonLine::Clear() {
  text_.clear();
  depth_ = 0;
  afterKey_ = false;
}

// In {"a":1,"b":2} the key "a" finds the object empty and adds no comma, 1 follows its key and
// adds none, and "b" adds one.
void JsonLine::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (depth_ == 0) return;
  if (!empty_[depth_ - 1]) text_.push_back(',');
  empty_[depth_ - 1] = false;
}

JsonLine& JsonLine::Open(char bracket) {
  // Runs before the depth grows, so the comma belongs to the parent container.
  BeforeValue();
  text_.push_back(bracket);
  if (depth_ < kMaxDepth) empty_[depth_] = true;
  ++depth_;
  return *this;
}

JsonLine& JsonLine::Close(char bracket) {
  text_.push_back(bracket);
  if (depth_ > 0) --depth_;
  return *this;
}

JsonLine& JsonLine::Key(std::string_view name) {
  BeforeValue();
  text_.push_back('"');
  Escaped(name);
  text_ += "\":";
  afterKey_ = true;
  return *this;
}

JsonLine& JsonLine::Int(long long value) {
  BeforeValue();
  // The longest value, the lowest 64-bit number, takes 20 characters.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text_.append(digits, end);
  return *this;
}

JsonLine& JsonLine::Double(double value) {
  BeforeValue();
  // As the library writes it: the shortest text that reads back the same, and null for what JSON cannot hold.
  if (!std::isfinite(value)) {
    text_ += "null";
    return *this;
  }
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, end);
  return *this;
}

JsonLine& JsonLine::Text(std::string_view value) {
  BeforeValue();
  text_.push_back('"');
  Escaped(value);
  text_.push_back('"');
  return *this;
}

JsonLine& JsonLine::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

void JsonLine::Escaped(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // Well-formed sequences pass as they are; a broken byte becomes the replacement character.
      if (const size_t n = SequenceLength(s, i)) {
        text_.append(s.substr(i, n));
        i += n;
      } else {
        text_ += "\xEF\xBF\xBD";
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"': text_ += "\\\""; break;
      case '\\': text_ += "\\\\"; break;
      case '\b': text_ += "\\b"; break;
      case '\f': text_ += "\\f"; break;
      case '\n': text_ += "\\n"; break;
      case '\r': text_ += "\\r"; break;
      case '\t': text_ += "\\t"; break;
      default:
        if (c < 0x20) {
          const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          text_.append(u, sizeof u);
        } else {
          text_.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
}

}  // namespace services
