/*
 * Turns the JSON text of a clip into a VideoClip, or returns nothing with a reason in error. Parse
 * limits the text while reading it, then checks the format, size, fps, palette and frames in that
 * order, because the frame checks rely on the size and palette already read. The first failed
 * check ends the work, so a half-filled clip is not returned.
 */
#include "services/video/VideoClip.h"

#include <nlohmann/json.hpp>

#include "services/http/bounded_json.h"

namespace services {
namespace {

// Serves both the colour digits and the pixel digits; -1 marks any other character.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<engine::Color> ReadColor(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  float c[3];
  for (int i = 0; i < 3; ++i) {
    // Each channel takes two digits after the '#'. For "#FF8000" the second pair is 8 and 0, so 8
    // * 16 + 0 = 128 and the green is 128 / 255, about 0.5.
    int hi = Hex(text[static_cast<size_t>(1 + i * 2)]), lo = Hex(text[static_cast<size_t>(2 + i * 2)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color{c[0], c[1], c[2], 1};
}

}  // namespace

std::optional<VideoClip> VideoClip::Parse(std::string_view text, std::string& error) {
  auto fail = [&](std::string why) -> std::optional<VideoClip> {
    error = std::move(why);
    return std::nullopt;
  };
  // Bounded while it is parsed: a download of brackets alone would otherwise be built into millions
  // of nested lists before the parser saw that they never close.
  const JsonLimits limits{kMaxBytes, 4, static_cast<std::size_t>(kMaxFrames)};
  nlohmann::json json;
  std::string why;
  if (!ParseBoundedJson(text, limits, json, why)) return fail("the clip is " + why);
  if (!json.is_object()) return fail("not a JSON object");
  if (json.value("format", std::string()) != "trapfall-video") return fail("not a video clip");
  VideoClip clip;
  // On a non-const object operator[] adds a null for a missing key, so an absent field fails its
  // type check below. The references survive those insertions because the object is a std::map.
  const nlohmann::json& w = json["width"];
  const nlohmann::json& h = json["height"];
  const nlohmann::json& fps = json["fps"];
  if (!w.is_number_integer() || !h.is_number_integer()) return fail("width and height must be whole numbers");
  clip.width = w.get<int>();
  clip.height = h.get<int>();
  if (clip.width < 1 || clip.height < 1 || clip.width > kMaxSide || clip.height > kMaxSide)
    return fail("a clip is 1 to " + std::to_string(kMaxSide) + " pixels on each side");
  if (!fps.is_number() || !(fps.get<double>() > 0) || fps.get<double>() > 120) return fail("fps must be above 0 and at most 120");
  clip.fps = fps.get<float>();
  const nlohmann::json& palette = json["palette"];
  if (!palette.is_array() || palette.empty() || palette.size() > 16) return fail("the palette holds 1 to 16 colours");
  for (const nlohmann::json& c : palette) {
    std::optional<engine::Color> color = ReadColor(c);
    if (!color) return fail("a palette colour is not \"#RRGGBB\"");
    clip.palette.push_back(*color);
  }
  const nlohmann::json& frames = json["frames"];
  if (!frames.is_array() || frames.empty() || frames.size() > kMaxFrames)
    return fail("a clip has 1 to " + std::to_string(kMaxFrames) + " frames");
  const size_t pixels = static_cast<size_t>(clip.width) * static_cast<size_t>(clip.height);
  for (const nlohmann::json& frame : frames) {
    // The type is tested first because get_ref throws on a value that is not a string.
    if (!frame.is_string() || frame.get_ref<const std::string&>().size() != pixels)
      return fail("every frame has one digit per pixel");
    std::vector<uint8_t> indices(pixels);
    const std::string& digits = frame.get_ref<const std::string&>();
    for (size_t i = 0; i < pixels; ++i) {
      const int index = Hex(digits[i]);
      // With 3 colours the digits 0 to 2 pass and 3 is refused, so every stored index is valid for
      // the palette.
      if (index < 0 || static_cast<size_t>(index) >= clip.palette.size()) return fail("a pixel names no palette colour");
      indices[i] = static_cast<uint8_t>(index);
    }
    clip.frames.push_back(std::move(indices));
  }
  return clip;
}

}  // namespace services
