#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"

namespace engine {

// A character's body made of primitives that follow its bones. Every part is drawn with the one
// material of the body, so swapping it (SetSharedMaterial) changes the whole body at once.
class SkinnedBody : public Renderer {
 public:
  struct Part {
    Ref<Transform> bone;
    PrimitiveType primitive = PrimitiveType::Capsule;
    // Placement of the primitive in the bone's space.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};
    // Empty: the material's colour. Otherwise a colour property of the material (such as an
    // outline colour for the head), falling back on the colour when the material lacks it.
    std::string colorProperty;
    // Drawn in its own colour whatever the material (eyes, a mouth): when set, `ownColor` is used.
    bool hasOwnColor = false;
    Color ownColor = Color::Black();
    // Left out of the outline (small details inside the silhouette).
    bool outlined = true;
  };

  // A cartoon outline: every outlined part is drawn again, grown by `outlineWidth` on each side
  // and pushed away from the camera by `outlineDepth`, so that only its rim shows round the body.
  float outlineWidth = 0;
  float outlineDepth = 0.12f;
  Color outlineColor{0.1f, 0.1f, 0.16f, 1};

  Part& AddPart(Transform& bone, PrimitiveType primitive, Vec3 localPosition = {}, Vec3 localScale = {1, 1, 1},
                Quat localRotation = {});
  std::vector<Part>& parts() { return parts_; }
  const std::vector<Part>& parts() const { return parts_; }

  void Collect(CameraPass& pass) const override;

 private:
  std::vector<Part> parts_;
};

}  // namespace engine
