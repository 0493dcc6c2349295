/*
 * Ties a child button or slider to one setting and keeps activeState and the icon in step with it.
 * A click flips the local state and leaves storing to the bound action, while a slider writes its
 * volume and flag itself. The time-scale event re-reads the stored state, which replaces whatever
 * the control showed before.
 */
#include "framework/SettingModule/SettingsPanelButton.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/QuarnUtil.h"

namespace Tandrel {

void SettingsPanelButton::Start() {
  // A button takes precedence; a slider is looked for only when there is none.
  if (engine::Button* found = GetComponentInChildren<engine::Button>(true)) {
    _button = found;
    found->onClick().AddListener(*this, [this] { ButtonClick(); });
  } else if (engine::Slider* slider = GetComponentInChildren<engine::Slider>(true)) {
    _slider = slider;
    slider->onValueChanged().AddListener(*this, [this](float v) { OnSliderValueChanged(v); });
    if (buttonType == SettingButtonType::SoundFX) slider->SetValue(PrefManager::GetSoundFXVolume());
    else if (buttonType == SettingButtonType::Music) slider->SetValue(PrefManager::GetMusicVolume());
  }
  ActionManager::OnTimeScaleChanged.Add(this, &SettingsPanelButton::OnTimeScaleChangedListener);
  // Run once by hand, so that activeState holds the stored setting before OnButtonWakeUp passes it
  // on.
  OnTimeScaleChangedListener();
  if (OnButtonWakeUp) OnButtonWakeUp(buttonType, activeState);
}

void SettingsPanelButton::OnTimeScaleChangedListener() {
  activeState = QuarnUtil::IsActive(buttonType);
  ShowState();
}

void SettingsPanelButton::ShowState() {
  if (engine::Image* icon = buttonIcon.Get()) icon->SetSprite(iconStates[activeState ? 0 : 1]);
}

void SettingsPanelButton::ButtonClick() {
  activeState = !activeState;
  ShowState();
  if (onButtonClick) onButtonClick();
}

void SettingsPanelButton::OnSliderValueChanged(float value) {
  activeState = value > kSliderOffThreshold;
  ShowState();
  // Runs before the writes below, so for sound and music the slider's value is what stays stored
  // even if the action changed the flag.
  if (onButtonClick) onButtonClick();
  if (buttonType == SettingButtonType::SoundFX) {
    // Values up to the threshold are stored as 0: 0.04 gives volume 0 and off, 0.3 gives 0.3 and
    // on. The volume goes first because SetSoundFXActive raises its event with the volume read
    // back from the store.
    PrefManager::SetSoundFXVolume(activeState ? value : 0);
    PrefManager::SetSoundFXActive(activeState);
  } else if (buttonType == SettingButtonType::Music) {
    PrefManager::SetMusicVolume(activeState ? value : 0);
    PrefManager::SetMusicActive(activeState);
  }
}

}  // namespace Tandrel
