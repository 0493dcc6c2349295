/*
 * Splits a death in two: entering sets the idle animation and starts a state timer, and the
 * timer's callback does the paying, announcing and pooling, so no money changes hands before
 * DeathDelay has passed.
 */
#include "game/Scripts/Chibi/ChibiDeadState.h"

#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/diagnostics/trace.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Chibi/PlayerAnimatorController.h"

using Tandrel::ActionManager;

namespace {
constexpr int kPayAndReturn = 1;
}

void ChibiDeadState::Enter() {
  animController->SetAnimation(AnimationType::Idle);
  stateMachine->StartStateTimer(*this, DeathDelay, kPayAndReturn);
}

void ChibiDeadState::OnTimer(int timerId) {
  if (timerId != kPayAndReturn) return;
  // ChibiFallState::Enter switched the animator off for the ragdoll and its Exit makes no call to
  // switch it on, so that happens here, before the chibi is returned to the pool.
  animController->ToggleAnimator(true);
  if (ActionManager::PopGhostText) ActionManager::PopGhostText("+" + std::to_string(deathPrice), rigidbodyPosition, 1.0f);
  Tandrel::PrefManager::ChangeMoney(deathPrice);
  if (engine::Trace::Enabled()) {
    const Health* health = stateMachine->GetComponentInChildren<Health>(true);
    engine::Trace::Emit("chibi_death", {{"price", deathPrice}, {"chibi", health ? health->InstanceId() : 0}});
  }
  if (ActionManager::OnChibiDeath) ActionManager::OnChibiDeath();
  ActionManager::ReturnItemToPool(&stateMachine->gameObject(), Tandrel::PoolType::Chibi);
}
