#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/system.h"

namespace engine {

class AudioSource;
class World;

// Keeps playing sources on the game clock (after Update) and mirrors them to the sound device when
// one is open. Without a device (tests, headless runs) everything works, silently.
class AudioSystem : public System {
 public:
  // Room for the sounds a busy frame starts and plays, so that queueing one takes no heap block.
  explicit AudioSystem(World& world) : world_(world) {
    autoplay_.reserve(kQueueRoom);
    autoplayDue_.reserve(kQueueRoom);
    playing_.reserve(kQueueRoom);
  }
  static constexpr size_t kQueueRoom = 64;
  ~AudioSystem() override;
  static AudioSystem* Of(World& world);

  void AfterUpdate(float deltaTime, float unscaledDeltaTime) override;
  // In the background the sound device is paused: silent, every sound held where it was.
  void ApplicationPaused(bool paused) override;
  bool silenced() const { return silenced_; }

  // False, after one log line, when there is no sound output: sounds stay silent.
  bool OpenDevice();
  void CloseDevice();
  bool hasDevice() const { return device_.isOpen(); }
  // Null while silent.
  Mixer* mixer() { return device_.mixer() ? device_.mixer() : listener_.get(); }
  // A mixer without a device, which only the caller drains (Mix): tests hear what a player would.
  // Sources already playing join in; a device opened later takes over.
  Mixer& ListenWithoutDevice(int frequency = 48000);

  // Scales every source (the listener's volume).
  float masterVolume = 1;

  size_t playingCount() const { return playing_.size(); }

 private:
  friend class AudioSource;
  void StartPlaying(AudioSource& source);
  void StopPlaying(AudioSource& source);
  // Forgets a source without stopping its voice: the mixer plays it out.
  void ReleasePlaying(AudioSource& source);
  void QueueAutoplay(AudioSource& source);
  void CancelAutoplay(AudioSource& source);
  float Gain(const AudioSource& source) const;

  World& world_;
  AudioDevice device_;
  bool silenced_ = false;
  std::unique_ptr<Mixer> listener_;
  std::vector<AudioSource*> playing_;
  std::vector<AudioSource*> autoplay_;  // enabled since the last step
  std::vector<AudioSource*> autoplayDue_;  // the list being played, kept for its room
};

}  // namespace engine
