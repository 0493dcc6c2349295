#include "framework/Scripts/Audio/MusicPlayer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

MusicPlayer* MusicPlayer::Instance() { return instance.Get(); }

MusicPlayer* MusicPlayer::Play(const AudioContainer& music) {
  MusicPlayer* player = instance.Get();
  // One music per game: a player left in another world (tests run several) is not this game's.
  if (player && &player->gameObject().world() != &engine::World::Current()) player = nullptr;
  if (!player) {
    if (!music.clip && !music.make) return nullptr;
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.CreateGameObject("Music");
    object.SetHidden(true);
    world.DontDestroyOnLoad(object);
    auto& source = object.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.loop = true;
    player = &object.AddComponent<MusicPlayer>();
    player->source = &source;
    instance = player;
  }
  // The same music goes on playing across a level change; a tune made once is kept.
  const bool same = music.clip ? music.clip == player->current.clip : (music.make && player->made_);
  if (!same) {
    if (engine::AudioSource* s = player->source.Get()) s->Stop();
    player->made_.reset();
  }
  player->current = music;
  ActionManager::OnAudioSliderChanged.Remove(player, &MusicPlayer::OnAudioSliderChanged);
  ActionManager::OnAudioSliderChanged.Add(player, &MusicPlayer::OnAudioSliderChanged);
  player->Apply();
  return player;
}

void MusicPlayer::OnAudioSliderChanged(SettingButtonType type, float) {
  if (type == SettingButtonType::Music) Apply();
}

void MusicPlayer::Apply() {
  engine::AudioSource* s = source.Get();
  if (!s) return;
  s->clip = current.clip ? current.clip : made_;
  s->loop = true;
  // The stored volume, not the event's: both writers store before they raise.
  s->volume = current.clipVolume * PrefManager::GetMusicVolume();
  const bool on = PrefManager::IsMusicActive() && (current.clip || current.make) && s->volume > 0;
  waiting_ = false;
  if (!on) {
    s->Stop();
  } else if (!s->clip) {
    waiting_ = true;  // made once the game is up (Update)
  } else if (!s->isPlaying()) {
    s->Play();
  }
}

void MusicPlayer::Update() {
  // Not in the first frames: making a tune takes a few milliseconds the game's start should not wait.
  if (!waiting_ || engine::Time::frameCount() < kFirstFrames) return;
  if (current.make) made_ = current.make();
  if (!made_) {
    waiting_ = false;
    current.make = nullptr;  // a recipe that makes nothing is not tried again
    return;
  }
  Apply();
}

}  // namespace Tandrel
