/*
 * Builds flat coloured triangles relative to the object and, on Collect, copies them into the pass
 * with the object's position and tint applied. Rotation and scale are not used.
 */
#include "engine/render/backdrop.h"

#include "engine/core/transform.h"

namespace engine {

void Backdrop::AddGradient(Rect area, Color top, Color bottom) {
  EffectVertex a{{area.x, area.y, 0}, bottom}, b{{area.x + area.w, area.y, 0}, bottom};
  EffectVertex c{{area.x + area.w, area.y + area.h, 0}, top}, d{{area.x, area.y + area.h, 0}, top};
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void Backdrop::AddPolygon(const std::vector<Vec2>& corners, Color color) {
  // A fan around the first corner: five corners give three triangles, fewer than three give none.
  // Writing i + 1 on the left avoids unsigned wrap on an empty list.
  for (size_t i = 1; i + 1 < corners.size(); ++i)
    for (Vec2 p : {corners[0], corners[i], corners[i + 1]}) vertices_.push_back({{p.x, p.y, 0}, color});
}

void Backdrop::AddSpot(Vec2 centre, Vec2 halfSize, Color color) {
  const float x0 = centre.x - halfSize.x, x1 = centre.x + halfSize.x;
  const float y0 = centre.y - halfSize.y, y1 = centre.y + halfSize.y;
  // Corner coordinates from 0 to 1 select the round fade; the other shapes keep the default -1 and
  // stay flat.
  EffectVertex a{{x0, y0, 0}, color, {0, 0}}, b{{x1, y0, 0}, color, {1, 0}};
  EffectVertex c{{x1, y1, 0}, color, {1, 1}}, d{{x0, y1, 0}, color, {0, 1}};
  vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void Backdrop::Collect(CameraPass& pass) const {
  const Vec3 at = transform().position();
  const Color tint = effectTint();
  for (EffectVertex v : vertices_) {
    v.position = v.position + at;
    v.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
    pass.backdrop.push_back(v);
  }
}

}  // namespace engine
