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
  return parts_.back();
}

void SkinnedBody::Collect(CameraPass& pass) const {
  const Material& m = drawnMaterial();
  for (const Part& part : parts_) {
    const Transform* bone = part.bone.Get();
    if (!bone || !bone->gameObject().activeInHierarchy()) continue;
    Color color = m.color;
    if (!part.colorProperty.empty() && m.HasProperty(part.colorProperty)) color = m.GetColor(part.colorProperty);
    gfx::Mat4 model = WorldMatrix(*bone) * gfx::Mat4::TRS(part.localPosition, part.localRotation, part.localScale);
    pass.AddMesh(part.primitive, model, color, m.emissionColor);
  }
}

}  // namespace engine
