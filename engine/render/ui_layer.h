#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/vec.h"

namespace engine {

// One corner of an interface triangle, in screen pixels (origin bottom-left).
struct UiVertex {
  Vec2 position;
  Vec2 uv;  // into the font atlas
  Color color;
  float textured = 0;  // 0: flat colour; 1: colour times the atlas coverage (glyphs)
};

// What the interface hands the renderer for one frame: triangles drawn in order over the scene.
struct UiFrame {
  const UiVertex* vertices = nullptr;
  size_t vertexCount = 0;
  // One byte of coverage per texel; uploaded again whenever the version changes.
  const uint8_t* atlas = nullptr;
  int atlasWidth = 0;
  int atlasHeight = 0;
  uint64_t atlasVersion = 0;
};

// Fills the frame; false when there is no interface to draw.
using UiSource = std::function<bool(UiFrame&)>;

}  // namespace engine
