/*
 * Reduces text to numbers in a single pass: one function gathers its decimal digits, the other
 * decodes UTF-8 and sums UTF-16 code units.
 */
#include "framework/Extensions/StringExt.h"

#include <limits>

namespace TandrelExtension {

int StringExt::GetNumericPart(std::string_view text) {
  constexpr int kMax = std::numeric_limits<int>::max();
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    // With 214748364 so far, a 7 still fits and gives 2147483647, while an 8 lowers the limit to
    // 214748363 and saturates. Once at the maximum, the value stays there.
    const int digit = c - '0';
    // Saturate instead of overflowing: a longer run of digits only ever reads as a larger number.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

int64_t StringExt::GetASCIIValue(std::string_view text) {
  constexpr uint32_t kReplacement = 0xFFFD;
  int64_t sum = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    bool valid = length > 0 && i + static_cast<size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (code < kMinForLength[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;

    if (!valid) {
      sum += kReplacement;
      // Only one byte is skipped, so decoding can resume at the next valid lead byte. A three-byte
      // sequence cut after two bytes therefore counts as two replacements.
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, which adds 0xD83D and
      // 0xDE00.
      const uint32_t v = code - 0x10000;
      sum += 0xD800 + (v >> 10);
      sum += 0xDC00 + (v & 0x3FF);
    } else {
      sum += code;
    }
    i += static_cast<size_t>(length);
  }
  return sum;
}

}  // namespace TandrelExtension
