#include "engine/audio/audio_device.h"

#include <dlfcn.h>

#include <string>

#include "engine/platform/log.h"
#include "engine/platform/sdl_library.h"

namespace engine {
namespace {

void Feed(void* userdata, Uint8* stream, int bytes) {
  static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void Quiet(const char*, int, const char*, int, const char*, ...) {}

// On a machine without a sound card the ALSA library prints a screenful of its own complaints
// while the sound system looks for one; the one line below says it instead. Only when the sound
// system has the library open already.
void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&Quiet);
  dlclose(alsa);
}

}  // namespace

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open() {
  if (isOpen()) return true;
  std::string missing;
  sdl_ = SdlLibrary::Open(&missing);
  if (!sdl_) {
    LogWarning("Audio: the sound library could not be loaded (" + missing + "); sounds are silent");
    return false;
  }
  if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("Audio: no sound system (") + sdl_->GetError() + "); sounds are silent");
    return false;
  }
  started_ = true;
  QuietAlsa();
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Feed;
  // The mixer exists before the device so the callback never sees it missing.
  mixer_ = std::make_unique<Mixer>(want.freq);
  want.userdata = mixer_.get();
  SDL_AudioSpec have{};
  device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    LogWarning(std::string("Audio: no output device (") + sdl_->GetError() + "); sounds are silent");
    Close();
    return false;
  }
  sdl_->PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::SetPaused(bool paused) {
  if (device_ != 0) sdl_->PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::Close() {
  if (device_ != 0) sdl_->CloseAudioDevice(device_);  // waits for the callback to finish
  device_ = 0;
  mixer_.reset();
  if (started_) sdl_->QuitSubSystem(SDL_INIT_AUDIO);
  started_ = false;
}

}  // namespace engine
