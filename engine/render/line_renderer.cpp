/*
 * Builds a camera-facing strip of triangles from a list of points. Collect measures the whole
 * length first, then walks the points again, placing a left and a right edge at each and joining
 * them to the previous pair. Nothing is cached between passes, so edits to the points show in the
 * next one.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  count = std::max(count, 0);
  Vec3 fill = points_.empty() ? Vec3{} : points_.back();
  points_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vec3 point) {
  if (index >= 0 && index < positionCount()) points_[static_cast<size_t>(index)] = point;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? points_[static_cast<size_t>(index)] : Vec3{};
}

void LineRenderer::SetPositions(std::span<const Vec3> points) { points_.assign(points.begin(), points.end()); }

void LineRenderer::Collect(CameraPass& pass) const {
  const size_t n = points_.size();
  if (n < 2) return;
  // A loop visits one extra index that wraps to the start: 3 points give indices 0, 1, 2, 3, which
  // read points 0, 1, 2, 0.
  const size_t count = loop ? n + 1 : n;
  auto point = [&](size_t i) {
    Vec3 p = points_[i % n];
    return useWorldSpace ? p : transform().TransformPoint(p);
  };
  // Fraction of the length walked at each point, for width and colour.
  float total = 0;
  for (size_t i = 1; i < count; ++i) total += Vec3::Distance(point(i - 1), point(i));
  const Color k = effectTint(), glow = effectGlow();
  auto tinted = [&](Color c) {
    return Color{c.r * k.r + glow.r, c.g * k.g + glow.g, c.b * k.b + glow.b, c.a * k.a};
  };

  // Each point's sideways offset averages the sides of its two segments, so corners have no gaps.
  auto side = [&](Vec3 a, Vec3 b, Vec3 at) {
    // Perpendicular to both the segment and the view direction, which keeps the ribbon's flat face
    // towards the camera.
    Vec3 s = Vec3::Cross(b - a, pass.ToCamera(at));
    return s.Normalized();
  };
  float walked = 0;
  Vec3 prevLeft, prevRight;
  Color prevColor;
  for (size_t i = 0; i < count; ++i) {
    Vec3 p = point(i);
    if (i > 0) walked += Vec3::Distance(point(i - 1), p);
    Vec3 s;
    if (i == 0) s = side(p, point(1), p);
    else if (i + 1 == count) s = side(point(i - 1), p, p);
    else s = (side(point(i - 1), p, p) + side(p, point(i + 1), p)).Normalized();
    // Points at distances 0, 1 and 4 give t = 0, 0.25 and 1. When all points coincide the total is
    // 0, and the start values are used instead of dividing by it.
    float t = total > 0 ? walked / total : 0;
    float halfWidth = math::Lerp(startWidth, endWidth, t) * 0.5f;
    Color color = tinted(Color::Lerp(startColor, endColor, t));
    Vec3 left = p - s * halfWidth, right = p + s * halfWidth;
    if (i > 0) {
      EffectVertex a{prevLeft, prevColor}, b{prevRight, prevColor}, c{right, color}, d{left, color};
      pass.AddTriangle(a, b, c);
      pass.AddTriangle(a, c, d);
    }
    prevLeft = left;
    prevRight = right;
    prevColor = color;
  }
}

}  // namespace engine
