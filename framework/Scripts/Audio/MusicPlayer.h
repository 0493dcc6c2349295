#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/Managers/AudioManager.h"

namespace engine {
class AudioSource;
}

namespace Tandrel {

// The music loop: one source on an object that survives level changes, so the tune runs on from
// one level into the next. It plays while the music setting is on, at the music volume, and
// follows the setting as the player changes it.
class MusicPlayer : public engine::Component {
 public:
  // Puts the music in place (once per process), then plays `music` if the setting allows; called at
  // every wake-up of the audio manager, since each level change empties the hub it listens to.
  static MusicPlayer* Play(const AudioContainer& music);
  static MusicPlayer* Instance();

  engine::Ref<engine::AudioSource> source;
  AudioContainer current;

  // Music only: volume = clip volume × stored music volume; stops while music is off.
  void OnAudioSliderChanged(SettingButtonType type, float value);

  // A music clip that is made (`make`) is made in this frame at the earliest.
  static constexpr int64_t kFirstFrames = 3;

 protected:
  void Update() override;

 private:
  void Apply();
  static inline engine::Ref<MusicPlayer> instance;
  // The clip `current.make` made.
  engine::AudioClipPtr made_;
  bool waiting_ = false;
};

}  // namespace Tandrel
