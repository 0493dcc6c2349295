#pragma once
#include <vector>

#include "engine/math/vec.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"

namespace engine {

// What lies far behind a scene (a sky, distant shapes, clouds): flat unlit shapes in the x-y
// plane, placed relative to the object, drawn before everything else in the order they were
// added, and never in front of anything.
class Backdrop : public Renderer {
 public:
  // A rectangle shading from `top` at its upper edge to `bottom` at its lower edge.
  void AddGradient(Rect area, Color top, Color bottom);
  // A convex polygon, corners in order.
  void AddPolygon(const std::vector<Vec2>& corners, Color color);
  // A soft round spot of the given half extents.
  void AddSpot(Vec2 centre, Vec2 halfSize, Color color);
  void Clear() { vertices_.clear(); }
  size_t vertexCount() const { return vertices_.size(); }

  void Collect(CameraPass& pass) const override;

 private:
  std::vector<EffectVertex> vertices_;  // relative to the object's position
};

}  // namespace engine
