/*
 * Lends out audio sources by sound type and takes them back once their clip has had time to end.
 * GetPooledSound takes a source out of the idle list, or has CreatePoolableSound make one there
 * first; ScheduleReturn sets the delay after which ReturnToPool lists it again. PlayAudio and
 * PlayAudioDelegate start the sound themselves and ask Due first, while GetAudio leaves the start
 * to its caller and skips that check. Initialize has to run before them, since it makes the holder
 * that idle sources sit under and that the hub members are bound to.
 */
#include "framework/Scripts/Managers/AudioManager.h"

#include <exception>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "framework/Extensions/Log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Audio/GameSounds.h"
#include "framework/Scripts/Audio/MusicPlayer.h"
#include "framework/Scripts/Audio/PoolableSound.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

void AudioManager::Initialize() {
  ScriptableBase::Initialize();
  audioPool.clear();
  engine::GameObject& holder = engine::World::Current().CreateGameObject("AudioPool");
  holder.SetHidden(true);
  poolParent = &holder.transform();
  // Bound to the holder: once the scene that owns it is gone, so are these members.
  ActionManager::GetAudioSource.Add(
      [this](AudioType type, bool playOnAwake, engine::Transform* parent, bool returnPoolOnComplete) {
        return GetAudio(type, playOnAwake, parent, returnPoolOnComplete);
      },
      &holder);
  ActionManager::PlayAudio.Add([this](AudioType type, bool returnToPool, engine::Transform* parent) {
    return PlayAudioDelegate(type, returnToPool, parent);
  }, &holder);
  ActionManager::GetRandomPitchValue.Set([this](AudioType type) { return GetRandomPitchValue(type); }, &holder);
  // Due compares these times with the current game time; one later than now would give a negative
  // difference and drop the type's plays, so none is carried over a wake-up.
  lastPlayed_.clear();
  pitchRandom_.InitState(engine::World::Current().seed());
  holder.AddComponent<GameSounds>();
  size_t voices = 0;
  for (const AudioContainer& container : sounds) voices += static_cast<size_t>(container.voices);
  // One spare place per container on top of the voices: two types with 8 and 4 voices reserve 14
  // entries, so a few extra sources fit without moving the list.
  audioPool.reserve(voices + sounds.size());
  for (const AudioContainer& container : sounds) {
    for (int i = 0; i < container.voices; ++i) {
      // CreatePoolableSound returns nothing, so an unchanged list size is the sign that it made no
      // source.
      const size_t before = audioPool.size();
      CreatePoolableSound(container.type, false, poolParent.Get());
      if (audioPool.size() == before) break;  // no clip: nothing to keep ready
      audioPool.back().sound->gameObject().SetActive(false);
    }
  }
  MusicPlayer::Play(music);
}

// A true answer also records the time, so ask once per play. With an interval of 0.1, plays at
// 2.00, 2.05 and 2.12 pass, drop and pass: the dropped one leaves the recorded time at 2.00.
bool AudioManager::Due(AudioType type) {
  const AudioContainer* data = GetAudioData(type);
  if (!data || data->minInterval <= 0) return true;
  const auto index = static_cast<size_t>(type);
  // The list grows to the highest type number asked for; the far past in new slots lets a type's
  // first play through even at game time 0.
  if (index >= lastPlayed_.size()) lastPlayed_.resize(index + 1, -1e9f);
  const float now = engine::Time::time();
  if (now - lastPlayed_[index] < data->minInterval) return false;
  lastPlayed_[index] = now;
  return true;
}

void AudioManager::PlayAudio(AudioType type, bool playOnAwake, engine::Transform* parent) {
  // The setting is tested before Due, so a play refused by it does not start the type's interval.
  if (!PrefManager::IsSoundFXActive() || !Due(type)) return;
  if (!parent) parent = poolParent.Get();
  std::optional<AudioPool> item = GetPooledSound(type, playOnAwake, parent);
  if (!item) return;
  engine::AudioSource* source = item->sound.Get();
  source->gameObject().SetActive(true);
  source->Play();
  ScheduleReturn(*item);
}

// With `returnPoolOnComplete` the delay runs from this call, not from the caller's Play: a 2 s
// clip goes back after 2.5 s even if it was started late. Without it the source stays out until
// someone calls ReturnToPool.
engine::AudioSource* AudioManager::GetAudio(AudioType type, bool playOnAwake, engine::Transform* parent,
                                            bool returnPoolOnComplete) {
  if (!PrefManager::IsSoundFXActive()) return nullptr;
  const AudioContainer* data = GetAudioData(type);
  if (!data || !data->clip) return nullptr;
  if (!parent) parent = poolParent.Get();
  std::optional<AudioPool> item = GetPooledSound(type, playOnAwake, parent);
  if (!item) return nullptr;
  engine::AudioSource* source = item->sound.Get();
  source->gameObject().SetActive(true);
  if (returnPoolOnComplete) ScheduleReturn(*item);
  return source;
}

engine::AudioSource* AudioManager::PlayAudioDelegate(AudioType soundType, bool returnToPool,
                                                     engine::Transform* parent) {
  try {
    if (!parent) parent = poolParent.Get();
    if (!PrefManager::IsSoundFXActive() || !Due(soundType)) return nullptr;
    engine::AudioSource* source = GetAudio(soundType, false, parent, returnToPool);
    if (!source) return nullptr;
    // Set on each play, because a reused source still carries the pitch of its last one.
    source->pitch = GetRandomPitchValue(soundType);
    source->Play();
    return source;
  } catch (const std::exception& e) {
    // A failing sound is logged and ends as a null source, so the exception does not reach the
    // game code that asked for the play.
    Log::Message("ex : " + std::string(e.what()), Colors::original, Style::Normal, true, LogType::Message);
  } catch (...) {
    Log::Message("ex : unknown failure", Colors::original, Style::Normal, true, LogType::Message);
  }
  return nullptr;
}

float AudioManager::GetRandomPitchValue(AudioType type) {
  const AudioContainer* data = GetAudioData(type);
  if (!data) return 1;
  // A generator of its own: how a sound is pitched never changes where the next trap lands.
  return pitchRandom_.Range(data->pitchRange.x, data->pitchRange.y);
}

// The first container of a type wins over later duplicates. The pointer leads into `sounds`, so do
// not keep it across a change to that list.
const AudioContainer* AudioManager::GetAudioData(AudioType type) const {
  for (const AudioContainer& container : sounds)
    if (container.type == type) return &container;
  return nullptr;
}

std::optional<AudioPool> AudioManager::GetPooledSound(AudioType type, bool playOnAwake, engine::Transform* parent) {
  auto idle = audioPool.end();
  for (auto it = audioPool.begin(); it != audioPool.end();) {
    // Destroyed with something else (a scene, a parent): forget it.
    if (!it->sound) {
      it = audioPool.erase(it);
      continue;
    }
    if (it->audioType == type) {
      idle = it;
      break;
    }
    ++it;
  }
  if (idle == audioPool.end()) {
    const size_t before = audioPool.size();
    CreatePoolableSound(type, playOnAwake, parent);
    if (audioPool.size() == before) return std::nullopt;
    idle = audioPool.end() - 1;
  }
  // Copied before the erase, which invalidates the iterator. Once off the list, the source cannot
  // be handed to a second caller.
  AudioPool item = *idle;
  audioPool.erase(idle);
  engine::AudioSource* source = item.sound.Get();
  source->transform().SetParent(parent, true);
  source->playOnAwake = playOnAwake;
  return item;
}

void AudioManager::CreatePoolableSound(AudioType type, bool playOnAwake, engine::Transform* parent) {
  const AudioContainer* data = GetAudioData(type);
  if (!data || !data->clip) return;
  engine::GameObject& object = engine::World::Current().CreateGameObject(ToString(type), parent);
  engine::AudioSource& source = object.AddComponent<engine::AudioSource>();
  object.AddComponent<PoolableSound>().Init(*data);
  source.playOnAwake = playOnAwake;
  source.clip = data->clip;
  object.SetName(data->clip->name());
  // The clip's own volume scales the player's setting: 0.5 with a setting of 0.8 gives 0.4.
  source.volume = data->clipVolume * PrefManager::GetSoundFXVolume();
  source.mute = !PrefManager::IsSoundFXActive();
  source.loop = data->loop;
  audioPool.push_back({&source, type});
}

// Does nothing for a destroyed source or one already idle; a source listed twice could be lent to
// two callers at once.
void AudioManager::ReturnToPool(const AudioPool& audioItem) {
  engine::AudioSource* source = audioItem.sound.Get();
  if (!source) return;
  for (const AudioPool& idle : audioPool)
    if (idle.sound == audioItem.sound) return;
  // A source handed back early still has its delayed return running. Left alone, that call could
  // fire during the next use and silence it mid-clip.
  if (auto* poolable = source->GetComponent<PoolableSound>()) poolable->pendingReturn.Abort();
  audioPool.push_back(audioItem);
  source->gameObject().SetActive(false);
  source->transform().SetParent(poolParent.Get(), true);
}

size_t AudioManager::IdleCount(AudioType type) const {
  size_t count = 0;
  for (const AudioPool& idle : audioPool)
    if (idle.audioType == type && idle.sound) ++count;
  return count;
}

void AudioManager::ScheduleReturn(const AudioPool& item) {
  engine::AudioSource* source = item.sound.Get();
  auto* poolable = source->GetComponent<PoolableSound>();
  // Without a clip the source goes back after the slack alone. The loop flag plays no part, so a
  // looping clip is returned after one pass too.
  const float length = source->clip ? source->clip->length() : 0;
  if (!poolable) {
    engine::DelayedCall(length + kReturnSlack, [this, item] { ReturnToPool(item); }, source);
    return;
  }
  // Two pointers fit inside the callback itself, so a sound played takes no heap block; the source's
  // object owns the delay, and the sound component lives as long as it.
  engine::DelayHandle handle = engine::DelayedCall(
      length + kReturnSlack,
      [this, poolable] { ReturnToPool({poolable->source, poolable->currentSoundContainer.type}); }, source);
  // A return still pending from an earlier use must not cut this one short.
  poolable->pendingReturn.Abort();
  // Kept so that ReturnToPool or the next schedule can cancel this return.
  poolable->pendingReturn = handle;
}

}  // namespace Tandrel
