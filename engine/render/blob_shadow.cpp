#include "engine/render/blob_shadow.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace engine {

void BlobShadow::Collect(CameraPass& pass) const {
  const Vec3 at = transform().position();
  const float distance = surface == Surface::Floor ? at.y - level : level - at.z;
  if (distance < -0.5f || distance > fadeDistance || fadeDistance <= 0) return;
  const float near = 1.0f - std::clamp(distance, 0.0f, fadeDistance) / fadeDistance;
  const float size = 0.5f + 0.5f * near;
  Color c = color;
  c.a *= near;
  // Lifted off the surface a little, so that it is not lost in the surface's own depth.
  constexpr float kLift = 0.02f;
  if (surface == Surface::Floor) {
    pass.AddSpot({at.x + offset.x, level + kLift, at.z + offset.y}, {halfSize.x * size, 0, 0},
                 {0, 0, halfSize.y * size}, c);
  } else {
    pass.AddSpot({at.x + offset.x, at.y + offset.y, level - kLift}, {halfSize.x * size, 0, 0},
                 {0, halfSize.y * size, 0}, c);
  }
}

}  // namespace engine
