/*
 * Builds colour tags from numeric colours, writing each channel as two uppercase hex digits.
 */
#include "framework/Extensions/RichTextExt.h"

#include <cmath>

namespace TandrelExtension {
namespace {

// A channel of 0.5 gives 127.5, rounds to 128 and is written as 80. Clamping comes before lround,
// so infinities never reach the integer conversion.
int Channel(float value) {
  float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also catches NaN
  if (scaled >= 255.0f) return 255;
  return static_cast<int>(std::lround(scaled));
}

void AppendHex(std::string& out, int byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[(byte >> 4) & 0xF];
  out += kDigits[byte & 0xF];
}

}  // namespace

std::string RichTextExt::RichColored(std::string_view message, engine::Color color) {
  std::string text;
  // 25 is 8 for the opening, 8 hex digits, 1 bracket and 8 for the end tag.
  text.reserve(message.size() + 25);
  text += "<color=#";
  AppendHex(text, Channel(color.r));
  AppendHex(text, Channel(color.g));
  AppendHex(text, Channel(color.b));
  AppendHex(text, Channel(color.a));
  text += '>';
  text += message;
  text += "</color>";
  return text;
}

}  // namespace TandrelExtension
