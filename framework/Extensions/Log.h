#pragma once
#include <charconv>
#include <concepts>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/Extensions/LogEnums.h"

namespace Tandrel {

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) { out << value; };

// The text form of a message: strings as they are, numbers in their shortest form, objects by operator<<.
template <class T>
std::string ToText(const T& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return value ? std::string(value) : std::string();
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<D, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<D, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_arithmetic_v<D>) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
  } else if constexpr (Streamable<T>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else if constexpr (std::is_enum_v<D>) {
    return ToText(static_cast<std::underlying_type_t<D>>(value));
  } else {
    static_assert(Streamable<T>, "a message needs a text form (a string, a number or operator<<)");
    return {};
  }
}

// Diagnostics decorated with rich-text colour and style tags. The product writes nothing: the text
// goes out only through the development sink, when it is switched on and the call is in editor mode.
class Log {
 public:
  Log() = delete;

  // "<color=NAME>message</color>"; `original` leaves the message as it is.
  static std::string StrColored(std::string_view message, Colors color);
  // "<b>message</b>" or "<i>message</i>"; Normal leaves it; any other style gives "Style Error".
  static std::string StrStyled(std::string_view message, Style style);
  // What the output operations build: the style tags enclose the colour tags.
  static std::string Decorate(std::string_view message, Colors color, Style style);

  template <class T>
  static void Message(const T& message, Colors color = Colors::original, Style style = Style::Normal,
                      bool isEditorMode = true, LogType logType = LogType::Message) {
    if (Writes(isEditorMode)) Write(logType, Decorate(ToText(message), color, style));
  }
  template <class T>
  static void ErrorMessage(const T& message, Colors color = Colors::red, Style style = Style::Normal,
                           bool isEditorMode = true) {
    if (Writes(isEditorMode)) Write(LogType::Error, Decorate(ToText(message), color, style));
  }
  template <class T>
  static void WarningMessage(const T& message, Colors color = Colors::yellow, Style style = Style::Normal,
                             bool isEditorMode = true) {
    if (Writes(isEditorMode)) Write(LogType::Warning, Decorate(ToText(message), color, style));
  }

  // ---- development sink (off by default) ----
  using Writer = void (*)(LogType type, std::string_view text);
  static void SetDevelopmentSink(bool enabled);
  static bool DevelopmentSink();
  // Where the sink writes; none (the default) routes to the engine log by type.
  static void SetDevelopmentWriter(Writer writer);

 private:
  static bool Writes(bool isEditorMode) { return isEditorMode && DevelopmentSink(); }
  static void Write(LogType type, std::string_view text);
};

}  // namespace Tandrel
