#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/time/sequence.h"
#include "engine/ui/text.h"

namespace Tandrel {

// The start-up scene's toast: a still notice that stays half a second of real time. It is the
// only handler of the hook SDKActions::SDKToastMessage.
class SDKToastMessage : public engine::Component {
 public:
  static constexpr float HOLD_SECONDS = 0.5f;

  engine::Ref<engine::Text> toastMessageText;
  engine::Ref<engine::GameObject> toastMessageGO;
  engine::SequenceHandle toastCoroutine;
  engine::Vec3 defaultToastPos;

  void Awake() override;
  void Message(const std::string& toastInfo);
  engine::Sequence CloseToastIE();
};

}  // namespace Tandrel
