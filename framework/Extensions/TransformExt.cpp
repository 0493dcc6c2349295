#include "framework/Extensions/TransformExt.h"

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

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
  const Vec3 old = transform.localScale();
  transform.SetLocalScale(scale);
  if (!keepChildrenScale) return;

  auto keep = [](float childAxis, float oldAxis, float newAxis) {
    return oldAxis != 0 && newAxis != 0 ? childAxis * oldAxis / newAxis : childAxis;
  };
  for (Transform* child : transform.children()) {
    const Vec3 s = child->localScale();
    child->SetLocalScale({keep(s.x, old.x, scale.x), keep(s.y, old.y, scale.y), keep(s.z, old.z, scale.z)});
  }
}

namespace {
void SetLayerRecursively(engine::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (engine::Transform* child : t.children()) SetLayerRecursively(*child, layer);
}
}  // namespace

void TransformExt::Set3DObjectToUI(engine::Transform& object, const engine::Camera& worldCamera,
                                   engine::RectTransform& canvas, engine::Vec3 scale) {
  engine::Vec3 screen = worldCamera.WorldToScreenPoint(object.position());
  engine::Vec2 local = canvas.ScreenToLocalPoint({screen.x, screen.y});
  object.SetParent(&canvas.transform(), false);
  object.SetLocalPosition({local.x, local.y, 0});
  object.SetLocalScale(scale);
  SetLayerRecursively(object, kUILayer);
}

}  // namespace TandrelExtension
