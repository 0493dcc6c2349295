#pragma once
#include "engine/math/vec.h"
#include "engine/render/renderer.h"

namespace engine {

// A soft dark spot under its object on a flat surface: on the floor (a level height) for things
// that move over it, or on a wall (a depth) for things hung in front of it. It shrinks and fades as
// the object rises away from the surface.
class BlobShadow : public Renderer {
 public:
  enum class Surface { Floor, Wall };

  Surface surface = Surface::Floor;
  // Floor: the height of the floor's top. Wall: the depth (z) of the wall's face.
  float level = 0;
  // Half the spot's extent across the surface at no distance, and where it sits from the object.
  Vec2 halfSize{0.4f, 0.15f};
  Vec2 offset{0, 0};
  Color color{0.05f, 0.07f, 0.15f, 0.35f};
  // Beyond this distance from the surface nothing is drawn.
  float fadeDistance = 8;

  void Collect(CameraPass& pass) const override;
};

}  // namespace engine
