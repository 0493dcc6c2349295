#pragma once
#include "engine/core/component.h"
#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "game/Scripts/Chibi/ChibiState.h"

// The animation switch shared by all chibi states: one integer parameter, "AnimMode".
class PlayerAnimatorController : public engine::Component {
 public:
  static constexpr const char* kAnimModeParameter = "AnimMode";

  engine::Ref<engine::Animator> animator;
  AnimationType activeAnimationType = AnimationType::Idle;

  engine::Animator* Animator() const { return animator.Get(); }
  // Touches the animator only when the type changes.
  void SetAnimation(AnimationType type);
  void ToggleAnimator(bool isActive);
};
