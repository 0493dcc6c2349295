#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/platform/random.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/ScriptableBase.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

namespace Tandrel {

// One sound the designer configured for a type.
struct AudioContainer {
  AudioType type = AudioType::Default;
  // none: the type plays nothing
  engine::AudioClipPtr clip;
  // x = minimum, y = maximum pitch
  engine::Vec2 pitchRange{1, 1};
  float clipVolume = 1;
  bool loop = false;
  // Makes the clip when it is first needed, for clips too long to make while the game starts (the
  // music's tune); none: `clip` is all there is.
  std::function<engine::AudioClipPtr()> make;
  // Seconds of game time before the type plays again; plays asked for sooner are dropped, so that a
  // shower of hits stays a rattle and not a roar (0: every play).
  float minInterval = 0;
  // Sources made idle at every wake-up: as many as a busy scene plays of the type at once, so that
  // play does not have to make more.
  int voices = 0;
};

// An audio source made for a type; idle while it sits in the manager's list.
struct AudioPool {
  engine::Ref<engine::AudioSource> sound;
  AudioType audioType = AudioType::Default;
};

// Plays short sounds from a per-type list of clips, reusing sources through an idle list, and the
// music loop. At every wake-up it also puts the scene's game sounds in place (GameSounds), so that
// each game event plays the sound of its type.
//
//   engine::AudioSource* played = ActionManager::PlayAudio(AudioType::Default, true, nullptr);
//
// Nothing is taken or played while sound effects are switched off.
class AudioManager : public engine::CloneableAsset<AudioManager, ScriptableBase> {
 public:
  // Seconds a source stays out after its clip has ended, before it goes back to the idle list.
  static constexpr float kReturnSlack = 0.5f;

  std::vector<AudioContainer> sounds;
  // The music loop (clip none: no music); follows the music setting, not the sound-effect one.
  AudioContainer music;
  std::vector<AudioPool> audioPool;
  // The holder "AudioPool"; belongs to the scene, rebuilt at each wake-up.
  engine::Ref<engine::Transform> poolParent;

  // A fresh idle list and holder, then the hub members GetAudioSource, PlayAudio, GetRandomPitchValue.
  void Initialize() override;

  // Plays at the source's own pitch and returns the source after the clip (plus the slack).
  void PlayAudio(AudioType type, bool playOnAwake, engine::Transform* parent);
  // A source ready to play (not playing), or none.
  engine::AudioSource* GetAudio(AudioType type, bool playOnAwake, engine::Transform* parent,
                                bool returnPoolOnComplete);
  // The hub's PlayAudio: plays at a random pitch of the type's range; none on any failure.
  engine::AudioSource* PlayAudioDelegate(AudioType soundType, bool returnToPool, engine::Transform* parent);
  // Uniform in the type's pitch range, both ends included; 1 without a container.
  float GetRandomPitchValue(AudioType type);
  const AudioContainer* GetAudioData(AudioType type) const;

  // An idle source of the type (made when none is idle), taken out of the idle list; none
  // without a container or clip.
  std::optional<AudioPool> GetPooledSound(AudioType type, bool playOnAwake, engine::Transform* parent);
  void CreatePoolableSound(AudioType type, bool playOnAwake, engine::Transform* parent);
  void ReturnToPool(const AudioPool& audioItem);

  // Idle sources of the type whose objects still live.
  size_t IdleCount(AudioType type) const;

 private:
  void ScheduleReturn(const AudioPool& item);
  // False (and the play dropped) while the type's minimum interval since its last play runs.
  bool Due(AudioType type);
  // Game time of each type's last play, by type number.
  std::vector<float> lastPlayed_;
  engine::Random pitchRandom_{1};
};

}  // namespace Tandrel
