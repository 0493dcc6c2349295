#pragma once
#include <array>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class Button;
class Image;
class Slider;
}  // namespace engine

namespace Tandrel {

// A switch or slider of the settings panel: knows its setting, shows the on or off icon and runs
// the panel action bound to it.
class SettingsPanelButton : public engine::Component {
 public:
  // A slider at or below this counts as off.
  static constexpr float kSliderOffThreshold = 0.05f;

  SettingButtonType buttonType = SettingButtonType::SoundFX;
  engine::Ref<engine::Image> buttonIcon;
  // 0: the on icon, 1: the off icon
  std::array<std::string, 2> iconStates;
  // Bound in the scene to one of the panel's actions.
  std::function<void()> onButtonClick;
  // Bound in the scene to the switch's TandrelToggleButton::OnWakeUp.
  std::function<void(SettingButtonType, bool)> OnButtonWakeUp;
  bool activeState = true;

  void Start() override;

  void OnTimeScaleChangedListener();
  void ButtonClick();
  void OnSliderValueChanged(float value);

  engine::Button* button() const { return _button.Get(); }
  engine::Slider* slider() const { return _slider.Get(); }

 private:
  void ShowState();

  engine::Ref<engine::Button> _button;
  engine::Ref<engine::Slider> _slider;
};

}  // namespace Tandrel
