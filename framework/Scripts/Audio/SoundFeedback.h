#pragma once
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "framework/Scripts/Enums.h"

namespace Tandrel {

class AudioManager;

// A click sound on an interface control. Pressing without releasing plays nothing.
class SoundFeedback : public engine::Component, public engine::IPointerClickHandler {
 public:
  // The audio manager asset (configured); none: the registry's, when there is one.
  AudioManager* audioManager = nullptr;
  AudioType audioType = AudioType::Default;

  void OnPointerClick(engine::PointerEventData& e) override;
};

}  // namespace Tandrel
