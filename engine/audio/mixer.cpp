#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

Mixer::Voice* Mixer::Find(VoiceId id) {
  if (!id) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id && !v.stopping) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

Mixer::VoiceId Mixer::Start(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                            double startSeconds) {
  if (!clip || clip->frames() == 0) return 0;
  clip->samples();  // a clip made on first play is made here, on the game thread, not in the device's
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (v.id) continue;
    finished_[i].reset();  // game thread: safe to let the last owner go here
    v.clip = std::move(clip);
    v.id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    v.position = std::clamp(startSeconds * v.clip->frequency(), 0.0, static_cast<double>(v.clip->frames()));
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    v.stopping = false;
    // From its start a clip has its own attack; from the middle it fades in.
    v.gain = v.position > 0 ? 0.0f : std::max(0.0f, volume);
    return v.id;
  }
  return 0;
}

void Mixer::Set(VoiceId id, float volume, float pitch, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Voice* v = Find(id)) {
    v->volume = volume;
    v->pitch = pitch;
    v->loop = loop;
  }
}

void Mixer::Stop(VoiceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // It plays on for a few milliseconds, fading, and is let go by the mix.
  if (Voice* v = Find(id)) v->stopping = true;
}

void Mixer::StopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < voices_.size(); ++i) {
    voices_[i].id = 0;
    voices_[i].stopping = false;
    voices_[i].clip.reset();
    finished_[i].reset();
  }
}

bool Mixer::IsPlaying(VoiceId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Find(id) != nullptr;
}

int Mixer::activeVoices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id != 0 && !v.stopping; }));
}

void Mixer::Mix(float* out, int frames) {
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(std::max(frames, 0)));
  std::lock_guard<std::mutex> lock(mutex_);
  // The glide of a gain per output frame: the whole way in kFadeSeconds.
  const float glide = 1.0f / std::max(1.0f, kFadeSeconds * static_cast<float>(outputFrequency_));
  for (size_t vi = 0; vi < voices_.size(); ++vi) {
    Voice& v = voices_[vi];
    if (!v.id) continue;
    const AudioClip& clip = *v.clip;
    const float* s = clip.samples().data();
    const size_t count = clip.frames();
    const int ch = clip.channels();
    const double step = static_cast<double>(clip.frequency()) / outputFrequency_ * std::max(0.0f, v.pitch);
    const float target = v.stopping ? 0.0f : std::max(0.0f, v.volume);
    const float rate = glide * std::max(target, v.gain);
    bool ended = false;
    for (int f = 0; f < frames; ++f) {
      if (v.gain < target) v.gain = std::min(target, v.gain + rate);
      else if (v.gain > target) v.gain = std::max(target, v.gain - rate);
      if (v.stopping && v.gain <= 0) {
        ended = true;
        break;
      }
      if (v.position >= static_cast<double>(count)) {
        if (v.loop && step > 0) {
          v.position = std::fmod(v.position, static_cast<double>(count));
        } else {
          ended = true;
          break;
        }
      }
      // Linear interpolation between neighbouring frames (wrapping when looping).
      const size_t i0 = static_cast<size_t>(v.position);
      size_t i1 = i0 + 1;
      if (i1 >= count) i1 = v.loop ? 0 : i0;
      const float t = static_cast<float>(v.position - static_cast<double>(i0));
      auto sample = [&](size_t frame, int c) { return s[frame * size_t(ch) + size_t(c)]; };
      const float l0 = sample(i0, 0), l1 = sample(i1, 0);
      const float r0 = ch > 1 ? sample(i0, 1) : l0, r1 = ch > 1 ? sample(i1, 1) : l1;
      out[2 * f] += (l0 + (l1 - l0) * t) * v.gain;
      out[2 * f + 1] += (r0 + (r1 - r0) * t) * v.gain;
      v.position += step;
    }
    if (ended) {
      v.id = 0;
      v.stopping = false;
      finished_[vi] = std::move(v.clip);  // freed later on the game thread, not in the device's callback
    }
  }
  Limit(out, frames);
}

void Mixer::Limit(float* out, int frames) {
  // A peak above the ceiling takes the gain down at once; it comes back up smoothly, so several
  // loud sounds together are heard a little quieter instead of clipped.
  const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(outputFrequency_)));
  for (int f = 0; f < frames; ++f) {
    float& l = out[2 * f];
    float& r = out[2 * f + 1];
    const float peak = std::max(std::abs(l), std::abs(r));
    const float needed = peak * limiterGain_ > kCeiling ? kCeiling / peak : 1.0f;
    if (needed < limiterGain_) limiterGain_ = needed;
    else limiterGain_ += (std::min(1.0f, needed) - limiterGain_) * release;
    l = std::clamp(l * limiterGain_, -1.0f, 1.0f);
    r = std::clamp(r * limiterGain_, -1.0f, 1.0f);
  }
}

}  // namespace engine
