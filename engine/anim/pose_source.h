#pragma once
#include "engine/anim/animator_controller.h"

namespace engine {

class Transform;

// Where the animator is in its state machine this frame.
struct PoseContext {
  const AnimatorState& state;
  int stateIndex;
  // Position within the current pass, 0..1 (a finished non-looping state stays at 1).
  float phase;
  // Passes played so far plus the phase.
  float normalizedTime;
  float stateSeconds;  // time in the state, after speed
  float deltaTime;     // seconds this frame advanced by, after speed
};

// Drives a skeleton's bones from the animator's state and time (procedural animation).
class PoseSource {
 public:
  virtual ~PoseSource() = default;
  // Finds the bones beneath the animator's object; called before the first Apply.
  virtual void Bind(Transform& root) = 0;
  virtual void Apply(const PoseContext& context) = 0;
};

}  // namespace engine
