/*
 * Takes a chibi from the start of its fall to death or back to the route. Enter hands the body to
 * physics, pushes it sideways and subscribes to trigger and health events. A landing can come from
 * the floor event, from dropping below BottomBorder or from resting too long; all three go through
 * OnFloorInteracted, where isFalled lets just the first count. A dead chibi then switches to
 * ChibiDeadState at once, while a living one passes through two chained state timers back to
 * Running. Exit undoes the subscriptions and the ragdoll.
 */
#include "game/Scripts/Chibi/ChibiFallState.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Chibi/ChibiDeadState.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Chibi/ChibiTriggerHandler.h"
#include "game/Scripts/Chibi/Floor.h"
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
  // The body has to stop being kinematic before the start impulse below, since a kinematic body
  // does not respond to forces.
  if (chibibody) chibibody->SetIsKinematic(false);
  animController->ToggleAnimator(false);
  ragdollHelper->UpdateRagdollStatus(true);
  Impulse(Vec3::Right() * RandomRange(StartForceMin, StartForceMax));
  // Rest is measured from the starting height. Left at 0, a body starting at y = 8 would count as
  // lingering until it fell below -1.
  restHeight = BodyPosition().y;
}

Vec3 ChibiFallState::BodyPosition() const {
  return chibibody ? chibibody->position() : stateMachine->transform().position();
}

Vec3 ChibiFallState::NearestFloorPoint(Vec3 position) {
  Vec3 point = position;
  if (const Floor* floor = engine::World::Current().FindObjectOfType<Floor>())
    if (const auto* box = floor->gameObject().GetComponent<engine::BoxCollider>()) {
      const engine::Transform& t = floor->transform();
      const Vec3 half = box->size() * 0.5f;
      const Vec3 low = box->center() - half, high = box->center() + half;
      // The clamp is done in the floor's local space, where the box bounds line up with the axes.
      // With center x 0 and size x 10, a local x of 7 becomes 5. Without a floor or a box
      // collider, x stays as given.
      Vec3 local = t.InverseTransformPoint(position);
      // Only along the floor's length: a chibi getting up just in front of the floor stays there.
      local.x = std::clamp(local.x, low.x, high.x);
      point.x = t.TransformPoint(local).x;
    }
  return {point.x, StartYPos, point.z};
}

// True once the body has got no lower for long enough to count as landed.
bool ChibiFallState::TrackRest(float deltaTime) {
  const float height = BodyPosition().y;
  // restHeight moves only on a full drop, so slow sinking adds up over ticks. From 2, a height of
  // 1.5 keeps the clock running and 0.9 restarts it.
  if (height < restHeight - RestDrop) {
    restHeight = height;
    restTimer = 0;
    return false;
  }
  restTimer += deltaTime;
  return restTimer > RestDuration;
}

void ChibiFallState::Tick(float deltaTime) {
  if (chibibody && chibibody->position().y < BottomBorder) {
    Health* health = triggerHandler->GetHealth();
    OnFloorInteracted(chibibody->position(), health && health->IsDead);
    // A dead chibi has just switched to ChibiDeadState, so the rest of this tick must not act for
    // a state that is no longer current.
    if (stateMachine->currentState() != this) return;
  }
  if (!isFalled && TrackRest(deltaTime)) {
    // Both fields are set before the call because OnFloorInteracted reads them for the trace and
    // the place of death; kBackToRoute reads them again later.
    landedAtRest_ = true;
    restLanding_ = NearestFloorPoint(BodyPosition());
    Health* health = triggerHandler->GetHealth();
    OnFloorInteracted(restLanding_, health && health->IsDead);
    if (stateMachine->currentState() != this) return;
  }
  const float speed = chibibody ? chibibody->velocity().Length() : 0.0f;
  if (speed < StuckThreshold) {
    stuckTimer += deltaTime;
    // stuckTimer is not reset by a shake, so when kShakeOver clears isStuck 0.5 s later, a body
    // that is still slow is shaken again on the next tick.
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
  // Scaled to length 1 so that each shake is equally strong: (0.3, 0.4) becomes (0.6, 0.8), an
  // impulse of (60, 80, 0). A near-zero draw gives no push instead of a division by zero.
  direction = direction.Length() < 0.00001f ? Vec3{} : direction / direction.Length();
  Impulse(direction * ShakeForce);
  stateMachine->StartStateTimer(*this, ShakeDuration, kShakeOver);
}

void ChibiFallState::OnDamaged(bool isDead, bool shouldBounce) {
  if (shouldBounce && !isDead) Impulse(Vec3::Up() * RandomRange(DamageForceMin, DamageForceMax));
}

void ChibiFallState::AddForceWithDirection(Vec3 direction) { Impulse(direction * BallForceMultiplier); }

void ChibiFallState::OnFloorInteracted(Vec3, bool isDead) {
  if (isFalled) return;
  isFalled = true;
  triggerHandler->OnFallEnd();
  if (engine::Trace::Enabled()) {
    const Health* health = triggerHandler->GetHealth();
    engine::Trace::Emit("chibi_landed", {{"chibi", health ? health->InstanceId() : 0}, {"alive", !isDead}, {"atRest", landedAtRest_}});
  }
  if (isDead) {
    // The price stays 0 when there is no registry or no money manager.
    int deathPrice = 0;
    if (auto* registry = Tandrel::TandrelManagers::Instance())
      if (const MoneyManager* money = registry->MoneyManager()) deathPrice = money->deathPrice;
    const Vec3 landing = landedAtRest_ ? restLanding_ : BodyPosition();
    stateMachine->SwitchState(new ChibiDeadState(stateMachine, animController, deathPrice, landing));
    return;
  }
  stateMachine->StartStateTimer(*this, GetUpDuration, kGetUpImpulse);
}

// A living chibi is pushed up 1 s after landing and is back on the route 0.5 s after that.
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
      // A body thrown past the floor's end gets up on the floor, not out of sight.
      const Vec3 landing = landedAtRest_ ? restLanding_ : NearestFloorPoint(BodyPosition());
      // Placed before the switch, so that the running state starts from the landing point.
      stateMachine->transform().SetPosition({landing.x, StartYPos, landing.z});
      stateMachine->SwitchChibiState(ChibiState::Running, ActionManager::GetWaypoint(0));
      break;
    }
  }
}

void ChibiFallState::Exit() {
  // Only handlers that Enter added are removed.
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
