/*
 * Turns an animation type into the animator's integer parameter, so the enum's numeric values must
 * match those the animator's transitions test.
 */
#include "game/Scripts/Chibi/PlayerAnimatorController.h"

#include "engine/anim/animator.h"

void PlayerAnimatorController::SetAnimation(AnimationType type) {
  if (type == activeAnimationType) return;
  activeAnimationType = type;
  if (engine::Animator* a = animator.Get()) a->SetInteger(kAnimModeParameter, static_cast<int>(type));
}

void PlayerAnimatorController::ToggleAnimator(bool isActive) {
  if (engine::Animator* a = animator.Get()) a->SetEnabled(isActive);
}
