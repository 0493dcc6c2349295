#include "engine/render/ui_batches.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kInvisible = 0.004f;  // the interface shader drops what is fainter
constexpr float kOpaque = 0.999f;

UiShade ShadeOf(const UiVertex& v) {
  if (v.textured > 2.5f) return UiShade::GreyPicture;
  return v.textured > 1.5f ? UiShade::Picture : v.textured > 0.5f ? UiShade::Font : UiShade::Flat;
}

bool Invisible(const UiVertex* t) {
  return t[0].color.a <= kInvisible && t[1].color.a <= kInvisible && t[2].color.a <= kInvisible;
}

bool OpaqueFlat(const UiVertex& v) { return v.color.a >= kOpaque && ShadeOf(v) == UiShade::Flat; }

bool Same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

struct Box {
  float x0, y0, x1, y1;
};

// The box of two triangles (a, b, c) and (a, c, d) when together they fill it exactly.
bool RectangleOf(const UiVertex* t, Box& box) {
  if (!Same(t[3].position, t[0].position) || !Same(t[4].position, t[2].position)) return false;
  const std::array<Vec2, 4> p{t[0].position, t[1].position, t[2].position, t[5].position};
  box = {p[0].x, p[0].y, p[0].x, p[0].y};
  for (Vec2 q : p) {
    box.x0 = std::min(box.x0, q.x);
    box.y0 = std::min(box.y0, q.y);
    box.x1 = std::max(box.x1, q.x);
    box.y1 = std::max(box.y1, q.y);
  }
  if (!(box.x1 > box.x0 && box.y1 > box.y0)) return false;
  // Each point on a different corner of the box: a, b, c, d go round it, a and c opposite.
  int corners = 0;
  for (Vec2 q : p) {
    const bool onX = q.x == box.x0 || q.x == box.x1, onY = q.y == box.y0 || q.y == box.y1;
    if (!onX || !onY) return false;
    corners |= 1 << ((q.x == box.x1 ? 1 : 0) + (q.y == box.y1 ? 2 : 0));
  }
  return corners == 15 && p[0].x != p[2].x && p[0].y != p[2].y;
}

}  // namespace

void UiBatches::Build(const UiVertex* vertices, size_t count) {
  vertices_.clear();
  runs_.clear();
  for (size_t i = 0; i + 2 < count; i += 3) {
    const UiVertex* t = vertices + i;
    if (Invisible(t)) continue;
    const UiShade shade = ShadeOf(t[0]);
    const bool blend = !(OpaqueFlat(t[0]) && OpaqueFlat(t[1]) && OpaqueFlat(t[2]));
    if (runs_.empty() || runs_.back().shade != shade || runs_.back().blend != blend)
      runs_.push_back({shade, blend, static_cast<uint32_t>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), t, t + 3);
    runs_.back().count += 3;
  }
}

CoveredBands OpaqueBands(const UiVertex* vertices, size_t count, float width, float height) {
  // Full-width opaque rectangles as (bottom, top) spans; few enough to search by hand.
  std::array<std::array<float, 2>, 32> spans{};
  size_t n = 0;
  for (size_t i = 0; i + 5 < count && n < spans.size(); i += 3) {
    const UiVertex* t = vertices + i;
    bool opaque = true;
    for (int k = 0; k < 6; ++k) opaque = opaque && OpaqueFlat(t[k]);
    Box box{};
    if (!opaque || !RectangleOf(t, box)) continue;
    if (box.x0 <= 0 && box.x1 >= width) spans[n++] = {box.y0, box.y1};
    i += 3;  // the pair's second triangle
  }
  CoveredBands bands;
  // Grow each band while a span starts inside it and reaches further.
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t k = 0; k < n; ++k) {
      const auto [y0, y1] = spans[k];
      if (y0 <= bands.bottom && y1 > bands.bottom) {
        bands.bottom = y1;
        grew = true;
      }
      if (y1 >= height - bands.top && y0 < height - bands.top) {
        bands.top = height - y0;
        grew = true;
      }
    }
  }
  bands.bottom = std::min(bands.bottom, height);
  bands.top = std::min(bands.top, height - bands.bottom);
  return bands;
}

}  // namespace engine
