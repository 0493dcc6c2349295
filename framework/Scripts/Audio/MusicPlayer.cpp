#include "framework/Scripts/Audio/MusicPlayer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

MusicPlayer* MusicPlayer::Instance() { return instance.Get(); }

MusicPlayer* MusicPlayer::Play(const AudioContainer& music) {
  MusicPlayer* player = instance.Get();
  if (!player) {
    if (!music.clip) return nullptr;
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
  if (player->current.clip != music.clip) {
    if (engine::AudioSource* s = player->source.Get()) s->Stop();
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
  s->clip = current.clip;
  s->loop = true;
  // The stored volume, not the event's: both writers store before they raise.
  s->volume = current.clipVolume * PrefManager::GetMusicVolume();
  const bool on = PrefManager::IsMusicActive() && current.clip && s->volume > 0;
  if (!on) {
    s->Stop();
  } else if (!s->isPlaying()) {
    s->Play();
  }
}

}  // namespace Tandrel
