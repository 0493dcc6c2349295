#pragma once
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"

namespace engine {

// Plays a clip. Whether it is playing, and how far it got, follow game time (scaled time times
// pitch), so a run without a sound device behaves exactly like one with it, only silent.
class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed
  bool loop = false;
  // Plays whenever it is enabled, from that frame's audio step (after Update), so a clip set right
  // after adding the component is the one played.
  bool playOnAwake = true;
  bool mute = false;

  // From the start of the clip (again, when already playing). Refused with a log line on a
  // disabled source or an inactive object; nothing happens without a clip.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds into the clip.
  float time() const { return static_cast<float>(time_); }
  void SetTime(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  void Advance(float deltaTime);

  bool playing_ = false;
  double time_ = 0;
  int64_t startFrame_ = -1;  // frame Play was called on: that frame's time does not count
  Mixer::VoiceId voice_ = 0;
  int playingIndex_ = -1;  // place in the audio system's list of playing sources
  bool autoplay_ = false;  // enabled and waiting for the audio step to play on awake
};

}  // namespace engine
