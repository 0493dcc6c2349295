/*
 * Searches a transform hierarchy by object name and rescales a transform, optionally compensating
 * its direct children.
 */
#include "framework/Extensions/TransformExt.h"

#include "engine/core/game_object.h"

namespace TandrelExtension {

using engine::Transform;
using engine::Vec3;

Transform* TransformExt::FindDeepChild(const Transform& parent, std::string_view name) {
  for (Transform* child : parent.children()) {
    if (child->gameObject().name() == name) return child;
    if (Transform* found = FindDeepChild(*child, name)) return found;
  }
  return nullptr;
}

void TransformExt::SetScale(Transform& transform, Vec3 scale, bool keepChildrenScale) {
  // Must be read before the new scale is set, because the compensation needs the old value.
  const Vec3 old = transform.localScale();
  transform.SetLocalScale(scale);
  if (!keepChildrenScale) return;

  auto keep = [](float childAxis, float oldAxis, float newAxis) {
    // Going from 2 to 4 turns a child's 1 into 0.5, so the product stays 2. The zero tests avoid a
    // division by zero and a child collapsed to 0.
    return oldAxis != 0 && newAxis != 0 ? childAxis * oldAxis / newAxis : childAxis;
  };
  for (Transform* child : transform.children()) {
    const Vec3 s = child->localScale();
    child->SetLocalScale({keep(s.x, old.x, scale.x), keep(s.y, old.y, scale.y), keep(s.z, old.z, scale.z)});
  }
}

}  // namespace TandrelExtension
