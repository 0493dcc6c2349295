/*
 * Runs a fall from the first push to either death or the way back to the route. Enter opens the
 * chibi to damage, subscribes to hits and the floor, and gives the body to physics; Tick watches
 * for a body that is stuck or too low. The trigger and Tick both land through OnFloorInteracted,
 * which sends a dead chibi to ChibiDeadState and a live one through two timers, 1 s and then 0.5
 * s, before it runs again. Exit undoes Enter's setup except for the animator, which the next state
 * switches on.
 */
#include "game/Scripts/Chibi/ChibiFallState.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/physics/rigidbody.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Chibi/ChibiDeadState.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Chibi/ChibiTriggerHandler.h"
#include "game/Scripts/Chibi/PlayerAnimatorController.h"
#include "game/Scripts/Chibi/RagdollHelper.h"
#include "game/Scripts/MoneyManager.h"

using Tandrel::ActionManager;
using engine::Vec3;

namespace {

float RandomRange(float min, float max) { return engine::World::Current().random().Range(min, max); }

}  // namespace

void ChibiFallState::Impulse(Vec3 impulse) {
  if (chibibody) chibibody->AddForce(impulse, engine::ForceMode::Impulse);
}

void ChibiFallState::Enter() {
  triggerHandler->ToggleTrigger(true);
  triggerHandler->OnFloorInteracted.Add(this, &ChibiFallState::OnFloorInteracted);
  if (Health* health = triggerHandler->GetHealth()) {
    health->OnChibiDamaged.Add(this, &ChibiFallState::OnDamaged);
    health->OnBallInteracted.Add(this, &ChibiFallState::AddForceWithDirection);
  }
  handlersAttached_ = true;
  triggerHandler->OnFallStart();
  // A kinematic body does not respond to forces, so this has to precede the starting impulse.
  if (chibibody) chibibody->SetIsKinematic(false);
  animController->ToggleAnimator(false);
  ragdollHelper->UpdateRagdollStatus(true);
  Impulse(Vec3::Right() * RandomRange(StartForceMin, StartForceMax));
}

void ChibiFallState::Tick(float deltaTime) {
  if (chibibody && chibibody->position().y < BottomBorder) {
    Health* health = triggerHandler->GetHealth();
    OnFloorInteracted(chibibody->position(), health && health->IsDead);
    // A dead chibi has just moved on to ChibiDeadState, so the stuck check must not run for a fall
    // that is over.
    if (stateMachine->currentState() != this) return;
  }
  const float speed = chibibody ? chibibody->velocity().Length() : 0.0f;
  if (speed < StuckThreshold) {
    stuckTimer += deltaTime;
    // stuckTimer keeps running after a shake, while isStuck blocks the next one for 0.5 s. A body
    // that stays slow is therefore shaken just after 1 s and then about every half second.
    if (stuckTimer > StuckDuration && !isStuck) {
      isStuck = true;
      Shake();
    }
  } else {
    stuckTimer = 0;
    isStuck = false;
  }
}

void ChibiFallState::Shake() {
  if (isFalled) return;
  Vec3 direction{RandomRange(-1, 1), RandomRange(-1, 1), 0};
  // A near-zero random pick cannot be normalised and gives no push; other picks get length 1 and
  // thus the full ShakeForce.
  direction = direction.Length() < 0.00001f ? Vec3{} : direction / direction.Length();
  Impulse(direction * ShakeForce);
  stateMachine->StartStateTimer(*this, ShakeDuration, kShakeOver);
}

void ChibiFallState::OnDamaged(bool isDead, bool shouldBounce) {
  if (shouldBounce && !isDead) Impulse(Vec3::Up() * RandomRange(DamageForceMin, DamageForceMax));
}

void ChibiFallState::AddForceWithDirection(Vec3 direction) { Impulse(direction * BallForceMultiplier); }

void ChibiFallState::OnFloorInteracted(Vec3, bool isDead) {
  // Several floor colliders, or Tick on each frame below the border, can report the same landing.
  // The first one counts, so neither the death nor the get-up is started twice.
  if (isFalled) return;
  isFalled = true;
  triggerHandler->OnFallEnd();
  if (engine::Trace::Enabled()) {
    const Health* health = triggerHandler->GetHealth();
    engine::Trace::Emit("chibi_landed", {{"chibi", health ? health->InstanceId() : 0}, {"alive", !isDead}});
  }
  if (isDead) {
    int deathPrice = 0;
    if (auto* registry = Tandrel::TandrelManagers::Instance())
      if (const MoneyManager* money = registry->MoneyManager()) deathPrice = money->deathPrice;
    const Vec3 landing = chibibody ? chibibody->position() : stateMachine->transform().position();
    stateMachine->SwitchState(new ChibiDeadState(stateMachine, animController, deathPrice, landing));
    return;
  }
  stateMachine->StartStateTimer(*this, GetUpDuration, kGetUpImpulse);
}

void ChibiFallState::OnTimer(int timerId) {
  switch (timerId) {
    case kShakeOver:
      isStuck = false;
      break;
    case kGetUpImpulse:
      if (chibibody) chibibody->transform().SetUp(Vec3::Up());
      Impulse({0, GetUpForce, 0});
      stateMachine->StartStateTimer(*this, GetUpFreeSwingDuration, kBackToRoute);
      break;
    case kBackToRoute: {
      const Vec3 landing = chibibody ? chibibody->position() : stateMachine->transform().position();
      // The ragdoll body has travelled away from the root, so the root is brought to it in x and
      // z, while y goes back to a fixed height.
      stateMachine->transform().SetPosition({landing.x, StartYPos, landing.z});
      stateMachine->SwitchChibiState(ChibiState::Running, ActionManager::GetWaypoint(0));
      break;
    }
  }
}

void ChibiFallState::Exit() {
  if (handlersAttached_) {
    triggerHandler->OnFloorInteracted.Remove(this, &ChibiFallState::OnFloorInteracted);
    if (Health* health = triggerHandler->GetHealth()) {
      health->OnChibiDamaged.Remove(this, &ChibiFallState::OnDamaged);
      health->OnBallInteracted.Remove(this, &ChibiFallState::AddForceWithDirection);
    }
    handlersAttached_ = false;
  }
  ragdollHelper->UpdateRagdollStatus(false);
  triggerHandler->ToggleTrigger(false);
}
