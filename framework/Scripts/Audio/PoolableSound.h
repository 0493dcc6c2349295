#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/time/delay.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/Managers/AudioManager.h"

namespace engine {
class AudioSource;
}

namespace Tandrel {

// Sits beside every audio source the audio manager makes: follows the sound-effect volume and the
// game's time scale.
class PoolableSound : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> source;
  AudioContainer currentSoundContainer;

  // Remembers the container and the source on this object, and listens to the hub.
  void Init(const AudioContainer& item);

  // Sound effects only: clip volume times the stored volume; muted while sound effects are off.
  void OnAudioSliderChanged(SettingButtonType type, float value);
  // The source is enabled while game time runs and disabled while it is frozen.
  void OnTimeScaleChanged();

  // The manager's scheduled return of this source; aborted when it comes back some other way.
  engine::DelayHandle pendingReturn;
};

}  // namespace Tandrel
