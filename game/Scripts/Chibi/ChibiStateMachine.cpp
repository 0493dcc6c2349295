/*
 * Drives one chibi by creating its state objects and sliding its root along straight moves. States
 * ask for a move through StartMove; Update runs the timers, then AdvanceMove, then the base
 * update. There is one move slot, so a new request replaces the old one, and an arrival calls back
 * only if the state generation is still the one noted at the start. Leaving the pool puts the
 * chibi into a run from startPoint, which is fetched at instantiation.
 */
#include "game/Scripts/Chibi/ChibiStateMachine.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Chibi/ChibiClimbState.h"
#include "game/Scripts/Chibi/ChibiDeadState.h"
#include "game/Scripts/Chibi/ChibiFallState.h"
#include "game/Scripts/Chibi/ChibiMaterialController.h"
#include "game/Scripts/Chibi/ChibiRunState.h"
#include "game/Scripts/Chibi/ChibiTriggerHandler.h"
#include "game/Scripts/Chibi/PlayerAnimatorController.h"
#include "game/Scripts/Chibi/RagdollHelper.h"

using Tandrel::ActionManager;

namespace {
int gMachines = 0;  // chibis in being: each holds one of its states, and one on its way out
}  // namespace

ChibiStateMachine::~ChibiStateMachine() {
  if (awake_) --gMachines;
}

void ChibiStateMachine::Awake() {
  // Room for every chibi to be in the same state at once, however play goes.
  awake_ = true;
  // Twice the number of machines, for the current state and the one being left: the third chibi
  // asks for 6 of each size.
  const auto room = 2 * static_cast<std::size_t>(++gMachines);
  for (std::size_t size : {sizeof(ChibiRunState), sizeof(ChibiClimbState), sizeof(ChibiFallState),
                           sizeof(ChibiDeadState)})
    State::Reserve(size, room);
  chibiMaterialController = GetComponent<ChibiMaterialController>();
  animController = GetComponent<PlayerAnimatorController>();
  ragdollHelper = GetComponent<TandrelExtension::RagdollHelper>();
  triggerHandler = GetComponentInChildren<ChibiTriggerHandler>(true);
}

void ChibiStateMachine::SwitchChibiState(ChibiState chibiState, Waypoint* waypoint) {
  switch (chibiState) {
    case ChibiState::Climbing:
      SwitchState(new ChibiClimbState(this, animController.Get(), waypoint));
      break;
    case ChibiState::Falling:
      SwitchState(new ChibiFallState(this, animController.Get(), ragdollHelper.Get(), chibibody.Get(),
                                     triggerHandler.Get()));
      break;
    case ChibiState::Running:
      SwitchState(new ChibiRunState(this, animController.Get(), waypoint, chibiMaterialController.Get()));
      break;
    case ChibiState::Idle:
    case ChibiState::Dead:
      break;
  }
}

void ChibiStateMachine::OnObjectInstantiate() { startPoint = ActionManager::GetSpawnWaypoint(); }

void ChibiStateMachine::OnObjectGetFromPool() {
  if (auto* ragdoll = ragdollHelper.Get()) ragdoll->UpdateRagdollStatus(false);
  if (auto* anim = animController.Get()) anim->ToggleAnimator(true);
  SwitchState(new ChibiRunState(this, animController.Get(), startPoint.Get(), chibiMaterialController.Get()));
}

void ChibiStateMachine::StartMove(const State& by, engine::Vec3 target, float speed,
                                  std::function<void()> onComplete) {
  // Cleared before the checks, so a refused request also stops the running move. The negated
  // comparison below refuses a NaN speed too.
  move_.active = false;
  if (&by != currentState() || !(speed > 0)) return;
  move_.from = transform().position();
  move_.to = target;
  move_.duration = engine::Vec3::Distance(move_.from, target) / speed;
  move_.elapsed = 0;
  move_.generation = stateGeneration();
  move_.onComplete = std::move(onComplete);
  move_.active = true;
}

void ChibiStateMachine::AdvanceMove(float deltaTime) {
  if (!move_.active) return;
  move_.elapsed += deltaTime;
  // With a duration of 2 s, 1.5 s elapsed gives 0.75, and 2.1 s is cut to 1, which ends the move
  // at the target. A move that starts on its target has duration 0 and arrives at the first step
  // instead of dividing by zero.
  const float t = move_.duration > 0 ? std::min(move_.elapsed / move_.duration, 1.0f) : 1.0f;
  transform().SetPosition(engine::Vec3::Lerp(move_.from, move_.to, t));
  if (t < 1.0f) return;
  // Cleared before the callback: a move started there sets it again, and clearing it afterwards
  // would cancel that move.
  move_.active = false;
  if (move_.generation != stateGeneration()) return;
  // The callback may start the next move, which takes the slot over.
  std::function<void()> done = std::move(move_.onComplete);
  // A moved-from std::function is left in an unspecified state, so the slot is emptied explicitly.
  move_.onComplete = nullptr;
  if (done) done();
}

void ChibiStateMachine::Update() {
  RunTimers();
  AdvanceMove(engine::World::Current().time().deltaTime);
  StateMachine::Update();
}
