/*
 * Turns messages into rich-text strings and sends them to an installed writer or, when there is
 * none, to the engine log by severity. The output templates in the header ask the sink switch
 * first, so a message is converted, coloured, styled and passed to Write only when it will go out.
 * The switch and the writer are file-level state shared by all callers, and setting one leaves the
 * other as it was.
 */
#include "framework/Extensions/Log.h"

#include "engine/platform/log.h"

namespace Tandrel {
namespace {

bool gSinkEnabled = false;
Log::Writer gWriter = nullptr;

// The returned spelling goes straight into the colour tag, so the mixed case of LightGreen
// matters. A value cast from outside the enumeration falls through to nullptr, which ToString
// turns into a decimal number.
const char* ColorName(Colors color) {
  switch (color) {
    case Colors::original: return "original";
    case Colors::aqua: return "aqua";
    case Colors::black: return "black";
    case Colors::blue: return "blue";
    case Colors::brown: return "brown";
    case Colors::cyan: return "cyan";
    case Colors::darkblue: return "darkblue";
    case Colors::fuchsia: return "fuchsia";
    case Colors::green: return "green";
    case Colors::grey: return "grey";
    case Colors::lightblue: return "lightblue";
    case Colors::lime: return "lime";
    case Colors::magenta: return "magenta";
    case Colors::maroon: return "maroon";
    case Colors::navy: return "navy";
    case Colors::olive: return "olive";
    case Colors::orange: return "orange";
    case Colors::purple: return "purple";
    case Colors::red: return "red";
    case Colors::silver: return "silver";
    case Colors::teal: return "teal";
    case Colors::white: return "white";
    case Colors::yellow: return "yellow";
    case Colors::LightGreen: return "LightGreen";
  }
  return nullptr;
}

// A message type outside the enumeration leaves the switch and is logged as information, so it is
// not lost.
void WriteToEngine(LogType type, std::string_view text) {
  switch (type) {
    case LogType::Warning: engine::LogWarning(text); return;
    case LogType::Error: engine::LogError(text); return;
    case LogType::Message: break;
  }
  engine::LogInfo(text);
}

}  // namespace

std::string ToString(Colors value) {
  const char* name = ColorName(value);
  return name ? std::string(name) : std::to_string(static_cast<int>(value));
}

std::string ToString(Style value) {
  switch (value) {
    case Style::Normal: return "Normal";
    case Style::Bold: return "Bold";
    case Style::Italics: return "Italics";
  }
  return std::to_string(static_cast<int>(value));
}

std::string ToString(LogType value) {
  switch (value) {
    case LogType::Message: return "Message";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
  }
  return std::to_string(static_cast<int>(value));
}

std::string Log::StrColored(std::string_view message, Colors color) {
  if (color == Colors::original) return std::string(message);
  std::string name = ToString(color);
  std::string text;
  // The 16 covers the fixed parts: 7 for the opening tag up to the equals sign, 1 for its closing
  // bracket and 8 for the end tag.
  text.reserve(message.size() + name.size() + 16);
  text += "<color=";
  text += name;
  text += '>';
  text += message;
  text += "</color>";
  return text;
}

std::string Log::StrStyled(std::string_view message, Style style) {
  switch (style) {
    case Style::Normal: return std::string(message);
    case Style::Bold: return "<b>" + std::string(message) + "</b>";
    case Style::Italics: return "<i>" + std::string(message) + "</i>";
  }
  // Reached only for a value outside the enumeration; the message itself is dropped.
  return "Style Error";
}

std::string Log::Decorate(std::string_view message, Colors color, Style style) {
  return StrStyled(StrColored(message, color), style);
}

void Log::SetDevelopmentSink(bool enabled) { gSinkEnabled = enabled; }
bool Log::DevelopmentSink() { return gSinkEnabled; }
void Log::SetDevelopmentWriter(Writer writer) { gWriter = writer; }

void Log::Write(LogType type, std::string_view text) {
  // An installed writer replaces the engine log entirely. The sink switch is not looked at here,
  // since the callers have already done so.
  if (gWriter)
    gWriter(type, text);
  else
    WriteToEngine(type, text);
}

}  // namespace Tandrel
