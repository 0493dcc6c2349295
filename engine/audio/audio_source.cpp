#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace engine {

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    LogWarning("Cannot play a disabled audio source on '" + name() + "'");
    return;
  }
  Stop();
  if (!clip || clip->frames() == 0) return;
  auto* system = AudioSystem::Of(gameObject().world());
  if (!system) return;
  playing_ = true;
  time_ = 0;
  startFrame_ = gameObject().world().time().frameCount;
  system->StartPlaying(*this);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  if (auto* system = AudioSystem::Of(gameObject().world())) system->StopPlaying(*this);
}

void AudioSource::SetTime(float seconds) {
  const float length = clip ? clip->length() : 0;
  time_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(length));
  if (playing_ && voice_) {
    // The device restarts the voice from there.
    if (auto* system = AudioSystem::Of(gameObject().world())) {
      system->StopPlaying(*this);
      system->StartPlaying(*this);
    }
  }
}

void AudioSource::Advance(float deltaTime) {
  if (startFrame_ == gameObject().world().time().frameCount) return;
  const double length = clip ? clip->length() : 0;
  time_ += static_cast<double>(deltaTime) * std::max(0.0f, pitch);
  // A hair of slack: a clip of 0.3 s ends after exactly 18 frames at 60 per second.
  if (time_ + 1e-6 < length) return;
  if (loop && length > 0) {
    time_ = std::fmod(time_, length);
    if (time_ + 1e-6 >= length) time_ = 0;
    return;
  }
  time_ = length;
  playing_ = false;
}

void AudioSource::OnEnable() {
  if (auto* system = AudioSystem::Of(gameObject().world())) system->QueueAutoplay(*this);
}

void AudioSource::OnDisable() {
  auto* system = AudioSystem::Of(gameObject().world());
  if (system) system->CancelAutoplay(*this);
  // A one-shot whose object is destroyed (a button's click as its scene goes) is heard to its end:
  // the device keeps the voice, only the game lets go of it.
  if (system && playing_ && !loop && gameObject().destroyPending()) {
    playing_ = false;
    system->ReleasePlaying(*this);
    return;
  }
  Stop();
}

void AudioSource::OnDestroy() { OnDisable(); }

}  // namespace engine
