#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/audio/audio_clip.h"

namespace engine {

// Adds playing clips into a stereo output buffer. The game thread starts, changes and stops voices;
// the sound device's thread calls Mix. A fixed set of voices: nothing is allocated while mixing.
// Nothing clicks: a stopped voice fades out over a few milliseconds, one started in the middle of
// its clip fades in, volume changes glide, and a limiter keeps the sum below full scale.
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

  // Peak level the limiter holds the mix to.
  static constexpr float kCeiling = 0.89f;
  // Fades of a stop, a start in the middle, and volume changes.
  static constexpr float kFadeSeconds = 0.008f;
  // How fast the limiter lets go after a peak.
  static constexpr float kReleaseSeconds = 0.12f;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceId id = 0;
    double position = 0;  // in clip frames
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    // the gain applied now, gliding towards `volume` (or towards 0 while stopping)
    float gain = 0;
    bool stopping = false;
  };
  // Holds the mix's peaks to kCeiling.
  void Limit(float* out, int frames);
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;

  const int outputFrequency_;
  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  VoiceId nextId_ = 1;
  // the limiter's gain, 1 when the mix is below the ceiling
  float limiterGain_ = 1;
  // Clips whose last voice ended on the device thread are released on the game thread.
  std::array<std::shared_ptr<const AudioClip>, kMaxVoices> finished_;
};

}  // namespace engine
