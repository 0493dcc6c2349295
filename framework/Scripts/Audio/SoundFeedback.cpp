/*
 * Calls the audio manager directly, so a click needs no hub provider; with no manager assigned or
 * registered it stays silent.
 */
#include "framework/Scripts/Audio/SoundFeedback.h"

#include "framework/Scripts/Managers/AudioManager.h"
#include "framework/Scripts/TandrelManagers.h"

namespace Tandrel {

void SoundFeedback::OnPointerClick(engine::PointerEventData&) {
  AudioManager* manager = audioManager;
  if (!manager)
    if (TandrelManagers* registry = TandrelManagers::Instance()) manager = registry->AudioManager();
  if (manager) manager->PlayAudio(audioType, true, nullptr);
}

}  // namespace Tandrel
