#pragma once
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Tandrel {

// Starts the logo animation at the end of the first frame and reports its end through the hook.
class SDKLogoAnimationEventHandler : public engine::Component {
 public:
  static constexpr const char* COMPLETED_EVENT = "OnLogoAnimationCompleted";

  engine::Ref<engine::Animator> logoAnimator;

  void Awake() override;
  void Start() override;
  // Called by the animation event at the end of the logo animation.
  void OnLogoAnimationCompleted();

 private:
  engine::Sequence StartLogoIE();
};

}  // namespace Tandrel
