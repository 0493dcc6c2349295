/*
 * Draws a two-state switch from a table of looks and slides its handle on a press. OnWakeUp hooks
 * the button, caches the handle's rect and snaps to the starting state; OnToggleButtonClick flips
 * that state and animates to the new look. OnWakeUp has to run first, since the click handler
 * moves the handle through the cached rect.
 */
#include "framework/SettingModule/TandrelToggleButton.h"

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Tandrel {

void TandrelToggleButton::OnWakeUp(SettingButtonType buttonType, bool active) {
  connectedButtonType = buttonType;
  // The check on toggleButton keeps a repeated OnWakeUp from adding a second listener, which would
  // flip the state twice per press and cancel it out.
  if (engine::Button* own = GetComponent<engine::Button>(); own && !toggleButton) {
    toggleButton = own;
    own->onClick().AddListener(*this, [this] { OnToggleButtonClick(); });
  }
  if (engine::Image* handle = toggleHandle.Get()) toggleHandleRect = handle->GetComponent<engine::RectTransform>();
  toggleState = active ? ToggleState::Active : ToggleState::Inactive;
  const ToggleData data = Find(toggleState);
  ShowSprites(data);
  if (engine::RectTransform* rect = toggleHandleRect.Get()) {
    engine::Vec3 p = rect->anchoredPosition3D();
    rect->SetAnchoredPosition3D({data.handlePositionX, p.y, p.z});
  }
}

void TandrelToggleButton::OnToggleButtonClick() {
  toggleState = toggleState == ToggleState::Active ? ToggleState::Inactive : ToggleState::Active;
  const ToggleData data = Find(toggleState);
  ShowSprites(data);
  engine::RectTransform* rect = toggleHandleRect.Get();
  if (!rect) return;
  const int id = rect->transform().HashCode();
  // A quick second press would leave two tweens writing the same X, so the running slide is killed
  // before the next starts.
  engine::Tween::Kill(id);
  engine::Ref<engine::RectTransform> handle = rect;
  engine::Tween::To([handle] { return handle ? handle->anchoredPosition().x : 0.0f; },
                    [handle](float x) {
                      if (handle) handle->SetAnchoredPosition({x, handle->anchoredPosition().y});
                    },
                    data.handlePositionX, kHandleSlideDuration)
      .SetEase(engine::Ease::Linear)
      // The panel freezes game time while it is open; the switch must still slide.
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetId(id)
      .SetLink(rect);
}

ToggleData TandrelToggleButton::Find(ToggleState state) const {
  for (const ToggleData& d : toggleData)
    if (d.state == state) return d;
  // A state absent from toggleData gets the default entry, which puts the handle at X 0.
  return ToggleData{};
}

void TandrelToggleButton::ShowSprites(const ToggleData& data) {
  if (engine::Image* bg = toggleBG.Get()) bg->SetSprite(data.toggleBG);
  if (engine::Image* handle = toggleHandle.Get()) handle->SetSprite(data.toggleHandle);
}

}  // namespace Tandrel
