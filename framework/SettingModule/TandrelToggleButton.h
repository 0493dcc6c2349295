#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Enums.h"
#include "framework/SettingModule/ToggleData.h"

namespace engine {
class Button;
class Image;
class RectTransform;
}  // namespace engine

namespace Tandrel {

// A sliding on/off switch. It only changes its look; the setting changes through the
// SettingsPanelButton on the same control.
class TandrelToggleButton : public engine::Component {
 public:
  static constexpr float kHandleSlideDuration = 0.1f;

  engine::Ref<engine::Image> toggleBG;
  engine::Ref<engine::Image> toggleHandle;
  std::vector<ToggleData> toggleData;
  ToggleState toggleState = ToggleState::Active;
  SettingButtonType connectedButtonType = SettingButtonType::SoundFX;

  void OnWakeUp(SettingButtonType buttonType, bool active);
  void OnToggleButtonClick();

 private:
  ToggleData Find(ToggleState state) const;
  void ShowSprites(const ToggleData& data);

  engine::Ref<engine::Button> toggleButton;
  engine::Ref<engine::RectTransform> toggleHandleRect;
};

}  // namespace Tandrel
