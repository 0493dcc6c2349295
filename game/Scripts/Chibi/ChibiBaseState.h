#pragma once
#include "game/Scripts/StateMachine/State.h"

class ChibiStateMachine;
class PlayerAnimatorController;

// A state of one chibi. It holds plain references to the chibi's components, which outlive it.
class ChibiBaseState : public State {
 public:
  ChibiBaseState(ChibiStateMachine* stateMachine, PlayerAnimatorController* animController)
      : stateMachine(stateMachine), animController(animController) {}
  explicit ChibiBaseState(ChibiStateMachine* stateMachine) : stateMachine(stateMachine) {}

 protected:
  ChibiStateMachine* stateMachine = nullptr;
  PlayerAnimatorController* animController = nullptr;
};
