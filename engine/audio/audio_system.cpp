/*
 * Keeps a list of playing sources whose progress comes from the frame's delta time, and copies
 * their state to a mixer when there is one. Sources queue themselves for autoplay; AfterUpdate
 * plays the queue, advances each playing source, then drops the finished ones or refreshes their
 * voices. A voice id means something only to the mixer that issued it, so opening, closing or
 * switching mixers replaces or zeroes the ids, while the playing list carries on.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace engine {

AudioSystem::~AudioSystem() {
  for (AudioSource* s : autoplay_) s->autoplay_ = false;
  for (AudioSource* s : playing_) {
    s->playingIndex_ = -1;
    s->voice_ = 0;
  }
  device_.Close();
}

AudioSystem* AudioSystem::Of(World& world) { return world.GetSystem<AudioSystem>(); }

void AudioSystem::ApplicationPaused(bool paused) {
  silenced_ = paused;
  device_.SetPaused(paused);
}

bool AudioSystem::OpenDevice() {
  if (device_.isOpen()) return true;
  if (!device_.Open()) return false;
  // silenced_ outlasts the device, so one opened while the game is in the background starts
  // paused.
  device_.SetPaused(silenced_);
  listener_.reset();
  // Sources already playing join in from where the game clock has them.
  for (AudioSource* s : playing_)
    s->voice_ = device_.mixer()->Start(s->clip, Gain(*s), s->pitch, s->loop, s->time_);
  return true;
}

Mixer& AudioSystem::ListenWithoutDevice(int frequency) {
  if (!listener_) {
    listener_ = std::make_unique<Mixer>(frequency);
    if (!device_.isOpen())
      for (AudioSource* s : playing_) s->voice_ = listener_->Start(s->clip, Gain(*s), s->pitch, s->loop, s->time_);
  }
  return *listener_;
}

void AudioSystem::ReleasePlaying(AudioSource& s) {
  // With the id zeroed first, StopPlaying skips Mixer::Stop, which would fade out the clip's tail.
  s.voice_ = 0;
  StopPlaying(s);
}

void AudioSystem::CloseDevice() {
  for (AudioSource* s : playing_) s->voice_ = 0;
  device_.Close();
}

float AudioSystem::Gain(const AudioSource& s) const {
  // Only volume is capped at 1: volume 1.5 with masterVolume 2 gives 2.
  return s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::max(0.0f, masterVolume);
}

void AudioSystem::StartPlaying(AudioSource& s) {
  if (s.playingIndex_ < 0) {
    s.playingIndex_ = static_cast<int>(playing_.size());
    playing_.push_back(&s);
  }
  if (Mixer* m = mixer()) s.voice_ = m->Start(s.clip, Gain(s), s.pitch, s.loop, s.time_);
}

void AudioSystem::StopPlaying(AudioSource& s) {
  if (Mixer* m = mixer(); m && s.voice_) m->Stop(s.voice_);
  s.voice_ = 0;
  if (s.playingIndex_ < 0) return;
  auto i = static_cast<size_t>(s.playingIndex_);
  // Removing A from [A, B, C] leaves [C, B] with C's index now 0. If s is itself last, its index
  // is rewritten here, so the -1 must come afterwards.
  playing_[i] = playing_.back();
  playing_[i]->playingIndex_ = static_cast<int>(i);
  playing_.pop_back();
  s.playingIndex_ = -1;
}

void AudioSystem::QueueAutoplay(AudioSource& s) {
  if (s.autoplay_) return;
  s.autoplay_ = true;
  autoplay_.push_back(&s);
}

void AudioSystem::CancelAutoplay(AudioSource& s) {
  if (!s.autoplay_) return;
  s.autoplay_ = false;
  std::erase(autoplay_, &s);
}

void AudioSystem::AfterUpdate(float deltaTime, float) {
  if (!autoplay_.empty()) {
    // Swapped with a kept list, so both keep their room and queueing takes no heap block.
    std::vector<AudioSource*>& due = autoplayDue_;
    due.clear();
    due.swap(autoplay_);
    for (AudioSource* s : due) {
      s->autoplay_ = false;
      if (s->playOnAwake && s->isActiveAndEnabled()) s->Play();
    }
  }
  Mixer* m = mixer();
  // Backwards, so a source that finishes can swap-remove itself.
  for (size_t i = playing_.size(); i-- > 0;) {
    AudioSource& s = *playing_[i];
    s.Advance(deltaTime);
    if (!s.playing_) {
      // Ended on the game clock: the device plays out whatever is left of a one-shot by itself.
      ReleasePlaying(s);
      continue;
    }
    // A zero voice_ means the mixer had none free; the source still advances, unheard.
    if (m && s.voice_) m->Set(s.voice_, Gain(s), s.pitch, s.loop);
  }
}

}  // namespace engine
