#include "framework/Scripts/Audio/SoundFeedback.h"

#include "framework/Scripts/Managers/AudioManager.h"

namespace Tandrel {

void SoundFeedback::OnPointerClick(engine::PointerEventData&) {
  if (audioManager) audioManager->PlayAudio(audioType, true, nullptr);
}

}  // namespace Tandrel
