/*
 * Recomputes the world position in every late update, so the effect follows a moving element or
 * camera; without an anchor or main camera it stays put.
 */
#include "game/Scripts/UI/UiAnchoredEffect.h"

#include "engine/camera/camera.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

void UiAnchoredEffect::LateUpdate() { Place(); }

void UiAnchoredEffect::Place() {
  engine::RectTransform* rect = anchor.Get();
  engine::Camera* cam = engine::Camera::main();
  if (!rect || !cam) return;
  const engine::Rect r = rect->ScreenRect();
  const engine::Vec3 screen{r.x + r.w * pivot.x, r.y + r.h * pivot.y, depth};
  transform().SetPosition(cam->ScreenToWorldPoint(screen));
}
