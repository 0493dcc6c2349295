/*
 * Turns the stored parts into mesh draws for a camera pass: one for the part itself and a second,
 * larger one when it is outlined. Collect reads the bones afresh at each call, so a moved bone
 * needs no update here.
 */
#include "engine/render/skinned_body.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

SkinnedBody::Part& SkinnedBody::AddPart(Transform& bone, PrimitiveType primitive, Vec3 localPosition, Vec3 localScale,
                                        Quat localRotation) {
  Part part;
  part.bone = bone;
  part.primitive = primitive;
  part.localPosition = localPosition;
  part.localScale = localScale;
  part.localRotation = localRotation;
  parts_.push_back(std::move(part));
  // The reference points into parts_, so the next AddPart may leave it dangling.
  return parts_.back();
}

void SkinnedBody::Collect(CameraPass& pass) const {
  const Material& m = drawnMaterial();
  const Vec3 back = pass.forward * outlineDepth;
  for (const Part& part : parts_) {
    const Transform* bone = part.bone.Get();
    if (!bone || !bone->gameObject().activeInHierarchy()) continue;
    Color color = m.color;
    if (part.hasOwnColor) color = Color{part.ownColor.r, part.ownColor.g, part.ownColor.b, m.color.a};
    else if (!part.colorProperty.empty() && m.HasProperty(part.colorProperty)) color = m.GetColor(part.colorProperty);
    const Mat4 boneMatrix = WorldMatrix(*bone);
    pass.AddMesh(part.primitive, boneMatrix * Mat4::TRS(part.localPosition, part.localRotation, part.localScale),
                 color, m.emissionColor);
    if (outlineWidth <= 0 || !part.outlined) continue;
    // Once for each side: a scale of 0.5 with a width of 0.02 becomes 0.54.
    const float grow = 2 * outlineWidth;
    const Vec3 scale{part.localScale.x + grow, part.localScale.y + grow, part.localScale.z + grow};
    Mat4 rim = boneMatrix * Mat4::TRS(part.localPosition, part.localRotation, scale);
    // Added to the finished matrix's translation, so the bone's rotation and scale don't alter the
    // push.
    rim.at(0, 3) += back.x;
    rim.at(1, 3) += back.y;
    rim.at(2, 3) += back.z;
    pass.AddMesh(part.primitive, rim, Color{outlineColor.r, outlineColor.g, outlineColor.b, m.color.a},
                 Color::Black());
  }
}

}  // namespace engine
