/*
 * Gathers what one camera draws in a frame. Begin must come first: it empties the lists and
 * derives the camera axes and eye that billboards, depths and screen shares rely on. The Add
 * methods then sort shapes into opaque, transparent and effect lists.
 */
#include "engine/render/frame.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CameraPass::Begin(const CameraView& view) {
  camera = view;
  for (auto& list : opaque) list.clear();
  transparent.clear();
  effects.clear();
  backdrop.clear();
  // Rows of the view rotation are the camera's axes; its position undoes the translation.
  const Mat4& v = view.view;
  right = {v.at(0, 0), v.at(0, 1), v.at(0, 2)};
  up = {v.at(1, 0), v.at(1, 1), v.at(1, 2)};
  forward = {v.at(2, 0), v.at(2, 1), v.at(2, 2)};
  Vec3 t{v.at(0, 3), v.at(1, 3), v.at(2, 3)};
  // The view translation is the negated eye expressed in camera axes: with unrotated axes, t = (0,
  // 0, 10) gives an eye at (0, 0, -10).
  eye = -(right * t.x + up * t.y + forward * t.z);
  // A perspective projection has 0 in this corner, an orthographic one 1.
  orthographic = view.projection.at(3, 3) != 0.0f;
}

void CameraPass::AddMesh(PrimitiveType type, const Mat4& model, Color color, Color emission) {
  if (color.a <= 0.0f) return;
  MeshInstance inst{model, color, emission};
  if (color.a < 0.999f) {
    // Depth is stored now because blending needs these drawn far to near; opaque meshes are
    // grouped by primitive type instead.
    transparent.push_back({type, DepthOf(model), inst});
  } else {
    opaque[static_cast<size_t>(type)].push_back(inst);
  }
}

void CameraPass::AddBillboard(Vec3 centre, float size, Color color) {
  Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
  EffectVertex a{centre - r - u, color, {0, 0}};
  EffectVertex b{centre + r - u, color, {1, 0}};
  EffectVertex c{centre + r + u, color, {1, 1}};
  EffectVertex d{centre - r + u, color, {0, 1}};
  effects.insert(effects.end(), {a, b, c, a, c, d});
}

void CameraPass::AddTriangle(const EffectVertex& a, const EffectVertex& b, const EffectVertex& c) {
  effects.insert(effects.end(), {a, b, c});
}

void CameraPass::AddSpot(Vec3 centre, Vec3 u, Vec3 v, Color color) {
  EffectVertex a{centre - u - v, color, {0, 0}};
  EffectVertex b{centre + u - v, color, {1, 0}};
  EffectVertex c{centre + u + v, color, {1, 1}};
  EffectVertex d{centre - u + v, color, {0, 1}};
  effects.insert(effects.end(), {a, b, c, a, c, d});
}

float CameraPass::ScreenShare(const Mat4& model) const {
  float longest = 0;
  for (int c = 0; c < 3; ++c)
    longest = std::max(longest, Vec3{model.at(0, c), model.at(1, c), model.at(2, c)}.SqrLength());
  // Clip space spans 2 across the viewport; a perspective camera divides by the distance.
  const float distance = orthographic ? 1.0f : std::max(DepthOf(model), 1e-3f);
  // With an orthographic scale of 0.2, a longest axis of 2 gives 2 * 0.2 * 0.5 = 0.2 of the
  // height. In perspective, the distance floor avoids dividing by zero or by a negative depth
  // behind the camera.
  return std::sqrt(longest) * std::fabs(camera.projection.at(1, 1)) * 0.5f / distance;
}

Vec3 CameraPass::ToCamera(Vec3 point) const {
  if (orthographic) return -forward;
  Vec3 d = eye - point;
  // A point at the eye has no direction to normalize, so it falls back to the reversed view
  // direction.
  return d.SqrLength() > 1e-12f ? d.Normalized() : -forward;
}

size_t CameraPass::MeshCount() const {
  size_t n = transparent.size();
  for (const auto& list : opaque) n += list.size();
  return n;
}

const Material& DefaultMaterial() {
  static const Material material("Default", Color{0.8f, 0.8f, 0.8f, 1});
  return material;
}

}  // namespace engine
