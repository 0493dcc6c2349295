#pragma once
#include "engine/core/ref.h"
#include "game/Scripts/Chibi/ChibiBaseState.h"
#include "game/Scripts/Chibi/IMoveState.h"
#include "game/Scripts/Waypoint.h"

class ChibiMaterialController;

// Runs along the route, upright and facing where it goes, one segment after another.
class ChibiRunState : public ChibiBaseState, public IMoveState {
 public:
  ChibiRunState(ChibiStateMachine* stateMachine, PlayerAnimatorController* animController, Waypoint* waypoint,
                ChibiMaterialController* materialController)
      : ChibiBaseState(stateMachine, animController), waypoint(waypoint), materialController(materialController) {}

  void Enter() override;
  void Tick(float) override {}
  void Exit() override {}
  void HandleMovement() override;
  void MoveTo(engine::Vec3 movePosition, std::function<void()> onComplete) override;
  void Rotate(engine::Vec3 targetPosition) override;
  void OnMoveComplete() override;

  // The point most recently reached; the segment runs towards its NextPoint.
  engine::Ref<Waypoint> waypoint;
  ChibiMaterialController* materialController = nullptr;
};
