#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "framework/Extensions/StringExt.h"

namespace TandrelExtension {

class SubstringExt {
 public:
  SubstringExt() = delete;

  // True for a missing or empty text (whitespace is not empty).
  static bool isEmpty(std::string_view text) { return StringExt::IsNullOrEmpty(text); }
  static bool isEmpty(const char* text) { return StringExt::IsNullOrEmpty(text); }
  static bool isEmpty(const std::string* text) { return StringExt::IsNullOrEmpty(text); }
  static bool isEmpty(std::nullptr_t) { return true; }
};

}  // namespace TandrelExtension
