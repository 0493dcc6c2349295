#pragma once
#include "engine/math/vec.h"
#include "game/Scripts/Chibi/ChibiBaseState.h"

// A chibi without health lying where it landed: 2 s later it pays the death price and goes back to the pool.
class ChibiDeadState : public ChibiBaseState {
 public:
  static constexpr float DeathDelay = 2.0f;

  ChibiDeadState(ChibiStateMachine* stateMachine, PlayerAnimatorController* animController, int deathPrice,
                 engine::Vec3 rigidbodyPosition)
      : ChibiBaseState(stateMachine, animController), deathPrice(deathPrice), rigidbodyPosition(rigidbodyPosition) {}

  void Enter() override;
  void Tick(float) override {}
  void Exit() override {}
  void OnTimer(int timerId) override;

  int deathPrice = 0;
  engine::Vec3 rigidbodyPosition;
};
