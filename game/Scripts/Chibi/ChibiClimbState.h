#pragma once
#include "engine/core/ref.h"
#include "game/Scripts/Chibi/ChibiBaseState.h"
#include "game/Scripts/Chibi/IMoveState.h"
#include "game/Scripts/Waypoint.h"

// Climbs one segment of the wall, facing it; every climbing segment is a state of its own.
class ChibiClimbState : public ChibiBaseState, public IMoveState {
 public:
  ChibiClimbState(ChibiStateMachine* stateMachine, PlayerAnimatorController* animController, Waypoint* waypoint)
      : ChibiBaseState(stateMachine, animController), waypoint(waypoint) {}

  void Enter() override;
  void Tick(float) override {}
  void Exit() override {}
  void HandleMovement() override;
  void MoveTo(engine::Vec3 movePosition, std::function<void()> onComplete) override;
  void Rotate(engine::Vec3 targetPosition) override;
  void OnMoveComplete() override;

  engine::Ref<Waypoint> waypoint;
};
