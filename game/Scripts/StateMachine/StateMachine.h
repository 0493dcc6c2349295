#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "game/Scripts/StateMachine/State.h"

// Drives one current state: switches it and ticks it every frame. It also owns the timers its states
// start, so that a timer of a state that has been left is dropped instead of reaching a discarded object.
class StateMachine : public engine::Component {
 public:
  ~StateMachine() override;

  // Exit of the current state, then the new one becomes current and enters (when not empty).
  void SwitchState(State* newState);
  void SwitchState(std::unique_ptr<State> newState);

  State* currentState() const { return currentState_.get(); }
  // Advanced on every switch: tells the states that were current apart.
  uint32_t stateGeneration() const { return generation_; }

  // Calls state.OnTimer(timerId) after `seconds` of game time if `state` is still current then.
  // Returns false (and starts nothing) when the state is not current or every slot is taken.
  bool StartStateTimer(const State& state, float seconds, int timerId);
  size_t PendingTimerCount() const;

  static constexpr size_t kMaxTimers = 8;

 protected:
  void Update() override;
  // Timers run out here; derived machines that override Update call it first.
  void RunTimers();
  void OnDestroy() override;

 private:
  struct Timer {
    double due = 0;
    uint32_t generation = 0;  // 0: free slot
    int id = 0;
  };
  void DropRetired();

  std::unique_ptr<State> currentState_;
  // Replaced states stay alive until no call of theirs can still be on the stack.
  std::array<std::unique_ptr<State>, 8> retired_;
  size_t retiredCount_ = 0;
  std::array<Timer, kMaxTimers> timers_{};
  uint32_t generation_ = 1;
  int switchDepth_ = 0;
};
