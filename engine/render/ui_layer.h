#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/math/vec.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

// One corner of an interface triangle, in screen pixels (origin bottom-left): the interface's
// own draw-list vertex, uploaded as it is.
using UiVertex = UiDrawVertex;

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

// Fills the frame; false when there is no interface to draw. Without one set, the render system
// draws the world's own interface (its canvases and 3D texts).
using UiSource = std::function<bool(UiFrame&)>;

}  // namespace engine
