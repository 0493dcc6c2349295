/*
 * Turns JSON text into values and back for the record templates in the header, and words their
 * errors. Parse scans the raw text for depth first, then lets the JSON library parse it while a
 * callback counts members, so both limits act before a whole document exists. Failures come back
 * as an empty result plus a reason, not as exceptions.
 */
#include "framework/Scripts/JsonHelper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace Tandrel {
namespace {

// Deeper nesting would make walks over the parsed value (copies, dumps) overflow the stack.
bool NestedDeeperThan(std::string_view text, int limit) {
  // Brackets inside strings don't count, so the scan tracks quotes and backslashes: in "a\"[" the
  // escaped quote does not end the string. Malformed text is left for the parser to report.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Thrown from the parser's callback at the first object past the member bound.
struct TooManyMembers {};

// Counts the members of each open object while the text is parsed.
class MemberWatch {
 public:
  bool operator()(int, OrderedJson::parse_event_t event, OrderedJson&) {
    using Event = OrderedJson::parse_event_t;
    switch (event) {
      case Event::object_start: open_.push_back(0); break;
      case Event::array_start: open_.push_back(kList); break;
      case Event::object_end:
      case Event::array_end:
        if (!open_.empty()) open_.pop_back();
        break;
      case Event::key:
        // Each key counts, repeated ones too: the 256th passes, the 257th throws before its value
        // is parsed.
        if (!open_.empty() && open_.back() != kList && ++open_.back() > JsonHelper::kMaxObjectMembers)
          throw TooManyMembers{};
        break;
      case Event::value: break;
    }
    return true;
  }

 private:
  // Marks an open array on the stack, so that closing it uncovers the count of the object around
  // it.
  static constexpr std::size_t kList = static_cast<std::size_t>(-1);
  std::vector<std::size_t> open_;
};

// Resumes after the inserted text, so a replacement is not searched again; `from` must not be
// empty.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Must run before "::" becomes ".", or the pattern no longer matches: "Tandrel::(anonymous
  // namespace)::Foo" gives "Tandrel.Foo".
  ReplaceAll(name, "(anonymous namespace)::", "");
  ReplaceAll(name, "::", ".");
  return name;
}

std::optional<OrderedJson> JsonHelper::Parse(std::string_view text, std::string& error) {
  if (NestedDeeperThan(text, kMaxDepth)) {
    error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  try {
    MemberWatch watch;
    return OrderedJson::parse(text.begin(), text.end(), std::ref(watch));
  } catch (const TooManyMembers&) {
    error = "an object of more than " + std::to_string(kMaxObjectMembers) + " members";
  } catch (const std::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
  }
  return std::nullopt;
}

std::string JsonHelper::Dump(const OrderedJson& json, bool prettyPrint, bool asciiOnly) {
  // Texts that are not UTF-8 have their bad bytes replaced rather than failing the whole file.
  return json.dump(prettyPrint ? 4 : -1, ' ', asciiOnly, OrderedJson::error_handler_t::replace);
}

const char* JsonHelper::KindOf(const OrderedJson& json) {
  switch (json.type()) {
    case OrderedJson::value_t::null: return "null";
    case OrderedJson::value_t::object: return "an object";
    case OrderedJson::value_t::array: return "an array";
    case OrderedJson::value_t::string: return "a text";
    case OrderedJson::value_t::boolean: return "a flag";
    case OrderedJson::value_t::number_integer:
    case OrderedJson::value_t::number_unsigned: return "an integer";
    case OrderedJson::value_t::number_float: return "a number with a fraction";
    case OrderedJson::value_t::binary: return "binary data";
    case OrderedJson::value_t::discarded: break;
  }
  return "nothing";
}

// Returns false so that a reader can fail in one statement. The text starts with ": " because
// callers put the path in front: ".gridId: expected an integer, found a text".
bool JsonHelper::Expected(const OrderedJson& in, const char* wanted, std::string& error) {
  error = std::string(": expected ") + wanted + ", found " + KindOf(in);
  return false;
}

}  // namespace Tandrel
