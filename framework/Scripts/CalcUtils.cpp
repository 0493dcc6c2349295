#include "framework/Scripts/CalcUtils.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

const std::map<int, std::string> CalcUtils::units = {{0, ""}, {1, "K"}, {2, "M"}, {3, "B"}, {4, "T"}};

namespace {

// Power of a thousand of the value: ln(value) / ln(1000), with the division's rounding error taken back
// at exact powers (a million is 1M, not 1000K). None when it is not a usable number.
std::optional<int> ThousandsExponent(double value) {
  const double ratio = std::log(value) / std::log(1000.0);
  if (!std::isfinite(ratio) || ratio >= std::numeric_limits<int>::max()) return std::nullopt;
  int n = static_cast<int>(ratio);  // truncates towards zero
  if (n < 0) return std::nullopt;
  if (std::pow(1000.0, n + 1) <= value) ++n;
  else if (n > 0 && std::pow(1000.0, n) > value) --n;
  return n;
}

std::optional<std::string> Unit(int n) {
  if (n < 0) return std::nullopt;
  if (n < 5) return CalcUtils::units.at(n);
  std::string unit;
  unit += static_cast<char>(CalcUtils::charA + (n - 5) / 26);
  unit += static_cast<char>(CalcUtils::charA + (n - 5) % 26);
  return unit;
}

// "0.##": at most two decimals, no trailing zeros.
std::string UpToTwoDecimals(double number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", number);
  std::string text(buffer);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::optional<std::string> Format(double value) {
  std::optional<int> n = ThousandsExponent(value);
  if (!n) return std::nullopt;
  std::optional<std::string> unit = Unit(*n);
  if (!unit) return std::nullopt;
  const double number = std::floor(value / std::pow(1000.0, *n) * 100.0) / 100.0;
  return UpToTwoDecimals(number) + *unit;
}

}  // namespace

std::string CalcUtils::FormatNumber(int value) {
  if (value <= 0) return "0";
  return *Format(static_cast<double>(value));
}

std::string CalcUtils::FormatNumber(float value) {
  if (std::optional<std::string> text = Format(static_cast<double>(value))) return *text;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
  return buffer;
}
