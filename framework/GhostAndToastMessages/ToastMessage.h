#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/time/sequence.h"
#include "engine/ui/text.h"

namespace Tandrel {

// The game scene's toast: a notice that rises for half a second and holds for another, in real
// time so a paused or sped-up game shows it just as long. A new toast replaces the one on screen.
class ToastMessage : public engine::Component {
 public:
  static constexpr float RISE_DISTANCE = 200;
  static constexpr float RISE_SECONDS = 0.5f;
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
