#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/ui_layer.h"

namespace engine {

// How an interface triangle is coloured: its colour alone, times the font atlas's coverage, times
// the picture atlas, or times the picture atlas in shades of grey (the vertex's `textured` 0 to 3).
enum class UiShade : uint8_t { Flat, Font, Picture, GreyPicture };
inline constexpr int kUiShadeCount = 4;

// A run of consecutive triangles of one shade, as vertex positions in UiBatches::vertices().
struct UiRun {
  UiShade shade = UiShade::Flat;
  // False for a run of opaque flat triangles, which replace what is under them: drawn without
  // blending, they cost a software rasteriser less and look the same.
  bool blend = true;
  uint32_t first = 0, count = 0;
};

// The interface's triangles as a drawing backend sends them: those that show nothing (every corner
// transparent) left out, the rest in their order in runs of one shade and blending, so that each run is drawn by
// a shader that samples only what its shade needs. A software rasteriser pays for every texture
// read of every pixel, whichever branch the pixel takes.
class UiBatches {
 public:
  // Buffers are kept from frame to frame; a steady interface allocates nothing.
  void Build(const UiVertex* vertices, size_t count);
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiRun>& runs() const { return runs_; }

 private:
  std::vector<UiVertex> vertices_;
  std::vector<UiRun> runs_;
};

// The heights (screen pixels, from the bottom and from the top edge) of the bands of a
// `width` x `height` screen that opaque flat rectangles of the interface cover from edge to edge:
// the world drawn under them is never seen. A rectangle is a pair of triangles sharing a diagonal,
// as the interface lists one.
struct CoveredBands {
  float bottom = 0;
  float top = 0;
};
CoveredBands OpaqueBands(const UiVertex* vertices, size_t count, float width, float height);

}  // namespace engine
