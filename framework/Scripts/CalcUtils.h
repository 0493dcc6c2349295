#pragma once
#include <map>
#include <string>

// Short texts for large amounts of money: 1.5K, 2.14B.
class CalcUtils {
 public:
  CalcUtils() = delete;

  static constexpr int charA = 97;
  static const std::map<int, std::string> units;

  // "0" for zero and below.
  static std::string FormatNumber(int value);
  // The value with exactly two decimals when it has no unit (zero, negative, tiny or not a number).
  static std::string FormatNumber(float value);
};
