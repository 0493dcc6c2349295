#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"

namespace services {

// A short looping picture: a small grid of palette colours per frame. Its file is JSON:
// {"format": "trapfall-video", "version": 1, "width", "height", "fps", "palette": ["#RRGGBB", ...],
//  "frames": ["<one hex digit per pixel, rows from the top>", ...]}.
struct VideoClip {
  static constexpr int kMaxSide = 64;
  static constexpr int kMaxFrames = 600;
  // The largest clip of those bounds (every frame one digit per pixel), with room for the rest.
  static constexpr std::size_t kMaxBytes = 4u << 20;

  int width = 0;
  int height = 0;
  float fps = 0;
  std::vector<engine::Color> palette;
  // width * height palette indices per frame
  std::vector<std::vector<uint8_t>> frames;

  // None with the reason for anything that is not such a clip (sizes, indices and lengths checked).
  static std::optional<VideoClip> Parse(std::string_view text, std::string& error);
  float Duration() const { return fps > 0 ? static_cast<float>(frames.size()) / fps : 0; }
};

}  // namespace services
