#pragma once
#include <string>

namespace Tandrel {

// Colour names of the colour tag: the member name is the text written into the tag.
enum class Colors : int {
  original = 0,  // no colour tag
  aqua = 1,
  black = 2,
  blue = 3,
  brown = 4,
  cyan = 5,
  darkblue = 6,
  fuchsia = 7,
  green = 8,
  grey = 9,
  lightblue = 10,
  lime = 11,
  magenta = 12,
  maroon = 13,
  navy = 14,
  olive = 15,
  orange = 16,
  purple = 17,
  red = 18,
  silver = 19,
  teal = 20,
  white = 21,
  yellow = 22,
  LightGreen = 23,
};

enum class Style : int { Normal = 0, Bold = 1, Italics = 2 };

// Our own classification, apart from the engine's log levels.
enum class LogType : int { Message = 0, Warning = 1, Error = 2 };

// Member names; a value outside the enumeration gives its decimal number.
std::string ToString(Colors value);
std::string ToString(Style value);
std::string ToString(LogType value);

}  // namespace Tandrel
