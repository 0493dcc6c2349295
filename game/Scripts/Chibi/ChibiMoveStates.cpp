/*
 * Moves a chibi along linked waypoints, one segment per move. Each state hands a segment to the
 * state machine with OnMoveComplete as the callback, and on arrival the reached point's
 * CurrentState picks what carries the next segment. With a running point followed by a climbing
 * one, the chibi runs to the second and climbs from there to the third. A run keeps its state
 * object between running segments, while a climb asks for a switch at each point it reaches.
 */
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Chibi/ChibiClimbState.h"
#include "game/Scripts/Chibi/ChibiMaterialController.h"
#include "game/Scripts/Chibi/ChibiRunState.h"
#include "game/Scripts/Chibi/ChibiStateMachine.h"
#include "game/Scripts/Chibi/PlayerAnimatorController.h"

using Tandrel::ActionManager;

namespace {

// A segment at the chibi's speed from where the root stands now; a broken route leaves it standing.
void Travel(ChibiStateMachine& machine, const State& state, engine::Vec3 target, std::function<void()> onComplete) {
  // Read at the start of each segment, so a speed change shows from the next segment on.
  const float speed = ActionManager::GetSpeedPerSecond();
  machine.StartMove(state, target, speed, std::move(onComplete));
}

}  // namespace

// ---- running ----

void ChibiRunState::Enter() {
  // A chibi back from the pool may still wear its dead material.
  if (materialController) materialController->ChangeChibisMaterial(materialController->AliveMaterial());
  animController->ToggleAnimator(true);
  animController->SetAnimation(AnimationType::Running);
  HandleMovement();
}

void ChibiRunState::HandleMovement() {
  Waypoint* from = waypoint.Get();
  Waypoint* next = from ? from->NextPoint.Get() : nullptr;
  if (!next) return;  // reported with the route when the level loaded; the chibi stops here
  const engine::Vec3 target = next->GetPosition();
  MoveTo(target, [this] { OnMoveComplete(); });
  Rotate(target);
}

void ChibiRunState::MoveTo(engine::Vec3 movePosition, std::function<void()> onComplete) {
  Travel(*stateMachine, *this, movePosition, std::move(onComplete));
}

void ChibiRunState::Rotate(engine::Vec3 targetPosition) {
  engine::Transform& root = stateMachine->transform();
  root.SetUp(engine::Vec3::Up());
  engine::Vec3 flat = targetPosition - root.position();
  // LookAt needs a direction, so a target within 0.0001 of the root keeps the present facing.
  if (flat.SqrLength() > 1e-8f) root.LookAt(targetPosition);
}

void ChibiRunState::OnMoveComplete() {
  Waypoint* from = waypoint.Get();
  waypoint = from ? from->NextPoint.Get() : nullptr;
  Waypoint* reached = waypoint.Get();
  if (!reached) {
    // When the next point is gone on arrival, the route restarts at waypoint 0. The root is not
    // placed there; a run or climb heads from where it stands for the point after it.
    reached = ActionManager::GetWaypoint(0);
    waypoint = reached;
    if (!reached) return;
    stateMachine->SwitchChibiState(reached->CurrentState, reached);
    return;
  }
  if (reached->CurrentState == ChibiState::Running) {
    HandleMovement();
    return;
  }
  stateMachine->SwitchChibiState(reached->CurrentState, reached);
}

// ---- climbing ----

void ChibiClimbState::Enter() {
  animController->SetAnimation(AnimationType::Climb);
  HandleMovement();
}

void ChibiClimbState::HandleMovement() {
  Waypoint* from = waypoint.Get();
  Waypoint* next = from ? from->NextPoint.Get() : nullptr;
  if (!next) return;
  const engine::Vec3 target = next->GetPosition();
  MoveTo(target, [this] { OnMoveComplete(); });
  Rotate(target);
}

void ChibiClimbState::MoveTo(engine::Vec3 movePosition, std::function<void()> onComplete) {
  Travel(*stateMachine, *this, movePosition, std::move(onComplete));
}

// Ignores the target: the root faces world forward whichever way the segment leads.
void ChibiClimbState::Rotate(engine::Vec3) { stateMachine->transform().SetForward(engine::Vec3::Forward()); }

void ChibiClimbState::OnMoveComplete() {
  Waypoint* from = waypoint.Get();
  Waypoint* reached = from ? from->NextPoint.Get() : nullptr;
  waypoint = reached;
  if (!reached) return;
  stateMachine->SwitchChibiState(reached->CurrentState, reached);
}
