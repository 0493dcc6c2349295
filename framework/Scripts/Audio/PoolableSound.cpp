#include "framework/Scripts/Audio/PoolableSound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

void PoolableSound::Init(const AudioContainer& item) {
  currentSoundContainer = item;
  source = GetComponent<engine::AudioSource>();
  ActionManager::OnTimeScaleChanged.Add(this, &PoolableSound::OnTimeScaleChanged);
  ActionManager::OnAudioSliderChanged.Add(this, &PoolableSound::OnAudioSliderChanged);
}

void PoolableSound::OnAudioSliderChanged(SettingButtonType type, float) {
  if (type != SettingButtonType::SoundFX) return;
  engine::AudioSource* audio = source.Get();
  if (!audio) return;
  // The stored volume, not the event's: both writers store before they raise.
  audio->volume = currentSoundContainer.clipVolume * PrefManager::GetSoundFXVolume();
  // A sound still playing (a loop) goes quiet when sound effects are switched off.
  audio->mute = !PrefManager::IsSoundFXActive();
}

void PoolableSound::OnTimeScaleChanged() {
  if (engine::AudioSource* audio = source.Get()) audio->SetEnabled(engine::Time::timeScale() != 0);
}

}  // namespace Tandrel
