/*
 * Turns the world's safe area into anchors that are fractions of the screen, with no size or
 * offset added.
 */
#include "engine/ui/safe_area.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void SafeArea::Apply() {
  auto* rect = GetComponent<RectTransform>();
  if (!rect) return;
  const ScreenProfile& s = gameObject().world().screen();
  if (s.safeArea == applied_ && s.width == width_ && s.height == height_) return;
  // Tested before the values are remembered, so a screen without a size is tried again on the next
  // call.
  if (s.width <= 0 || s.height <= 0) return;
  applied_ = s.safeArea;
  width_ = s.width;
  height_ = s.height;
  auto w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  // A bottom inset of 100 on a screen 2000 high gives a lower anchor of 0.05.
  rect->SetAnchors({s.safeArea.x / w, s.safeArea.y / h},
                   {(s.safeArea.x + s.safeArea.w) / w, (s.safeArea.y + s.safeArea.h) / h});
  rect->SetSizeDelta({0, 0});
  rect->SetAnchoredPosition({0, 0});
}

}  // namespace engine
