#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/audio/audio_clip.h"

namespace engine {

// Adds playing clips into a stereo output buffer. The game thread starts, changes and stops voices;
// the sound device's thread calls Mix. A fixed set of voices: nothing is allocated while mixing.
class Mixer {
 public:
  using VoiceId = uint32_t;  // 0: none
  static constexpr int kMaxVoices = 48;

  explicit Mixer(int outputFrequency) : outputFrequency_(outputFrequency > 0 ? outputFrequency : 48000) {}

  // 0 when every voice is busy or there is nothing to play.
  VoiceId Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop, double startSeconds = 0);
  void Set(VoiceId voice, float volume, float pitch, bool loop);
  void Stop(VoiceId voice);
  void StopAll();
  bool IsPlaying(VoiceId voice) const;
  int activeVoices() const;

  // Writes `frames` stereo frames (left, right, interleaved), silence where nothing plays.
  void Mix(float* out, int frames);

  int outputFrequency() const { return outputFrequency_; }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceId id = 0;
    double position = 0;  // in clip frames
    float volume = 1;
    float pitch = 1;
    bool loop = false;
  };
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

  const int outputFrequency_;
  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  VoiceId nextId_ = 1;
  // Clips whose last voice ended on the device thread are released on the game thread.
  std::array<std::shared_ptr<const AudioClip>, kMaxVoices> finished_;
};

}  // namespace engine
