#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TandrelExtension {

class StringExt {
 public:
  StringExt() = delete;

  // Every decimal digit of the text, concatenated and read as one number ("Level 12" -> 12,
  // "a1b2c3" -> 123); 0 when the text holds no digit. A number too large for an int reads as the
  // largest int.
  static int GetNumericPart(std::string_view text);

  // The sum of the text's character codes, counted as UTF-16 code units of the UTF-8 text
  // (plain ASCII: the sum of its bytes). Malformed UTF-8 bytes count as U+FFFD.
  static int64_t GetASCIIValue(std::string_view text);

  // A missing text is nullptr.
  static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
  static bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }
  static bool IsNullOrEmpty(const std::string* text) { return text == nullptr || text->empty(); }
  static bool IsNullOrEmpty(std::nullptr_t) { return true; }
};

}  // namespace TandrelExtension
