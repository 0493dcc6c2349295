/*
 * Requests a sound from the hub on enable; shouldCreate then decides whether a later enable may
 * ask again.
 */
#include "framework/Scripts/Audio/AudioPlayer.h"

#include "engine/core/transform.h"
#include "framework/Scripts/ActionManager.h"

namespace Tandrel {

void AudioPlayer::OnEnable() {
  if (!shouldCreate) return;
  if (audioType != AudioType::Default) ActionManager::PlayAudio(audioType, returnPoolOnComplete, parent.Get());
  shouldCreate = returnPoolOnComplete;
}

}  // namespace Tandrel
