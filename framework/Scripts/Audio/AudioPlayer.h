#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class Transform;
}

namespace Tandrel {

// Plays a sound through the hub when its object is enabled. One that keeps its source
// (returnPoolOnComplete false) plays on its first enable only.
class AudioPlayer : public engine::Component {
 public:
  // Default never plays.
  AudioType audioType = AudioType::Default;
  // none: the audio manager's holder
  engine::Ref<engine::Transform> parent;
  bool returnPoolOnComplete = true;
  bool shouldCreate = true;

  void OnEnable() override;
};

}  // namespace Tandrel
