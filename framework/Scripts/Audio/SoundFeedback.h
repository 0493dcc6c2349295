#pragma once
#include "engine/core/component.h"
#include "framework/Scripts/Enums.h"

namespace Tandrel {

class AudioManager;

// A click sound on an interface control. Pressing without releasing plays nothing.
class SoundFeedback : public engine::Component {
 public:
  // The audio manager asset (configured); none plays nothing.
  AudioManager* audioManager = nullptr;
  AudioType audioType = AudioType::Default;

  // The control was clicked (pressed and released on it).
  void OnPointerClick();
};

}  // namespace Tandrel
