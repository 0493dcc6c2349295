#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/mixer.h"

namespace engine {

struct SdlLibrary;

// The system's sound output, fed by a mixer from the device's own thread.
class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // False, after one log line, when no output can be opened.
  bool Open();
  void Close();
  bool isOpen() const { return device_ != 0; }
  // A paused device plays nothing and holds every voice where it was.
  void SetPaused(bool paused);
  Mixer* mixer() { return mixer_.get(); }

 private:
  const SdlLibrary* sdl_ = nullptr;  // opened with the first device
  uint32_t device_ = 0;
  std::unique_ptr<Mixer> mixer_;
  bool started_ = false;
};

}  // namespace engine
