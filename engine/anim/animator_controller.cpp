/*
 * Builds the data of a state machine and finds its entries by name. The builders append to the
 * public lists; most return the controller for chaining, while AddState returns the new state so
 * its speed and events can be set. Transitions store state names unchecked, so they may be added
 * before the states they name.
 */
#include "engine/anim/animator_controller.h"

#include <utility>

namespace engine {

AnimatorController& AnimatorController::AddInt(std::string parameter, int defaultValue) {
  parameters.push_back({std::move(parameter), AnimatorParameterType::Int, defaultValue, false});
  return *this;
}

AnimatorController& AnimatorController::AddBool(std::string parameter, bool defaultValue) {
  parameters.push_back({std::move(parameter), AnimatorParameterType::Bool, 0, defaultValue});
  return *this;
}

// The reference points into a vector, and a later AddState may move its contents. Finish setting
// up one state before adding the next.
AnimatorState& AnimatorController::AddState(std::string stateName, float length, bool loop) {
  AnimatorState s;
  s.name = std::move(stateName);
  s.length = length;
  s.loop = loop;
  states.push_back(std::move(s));
  return states.back();
}

// `from` stays empty, so the transition applies from any state but the target.
AnimatorController& AnimatorController::WhenInt(std::string_view parameter, int value, std::string state) {
  AnimatorTransition t;
  t.to = std::move(state);
  t.conditions.push_back({std::string(parameter), AnimatorConditionMode::Equals, value});
  transitions.push_back(std::move(t));
  return *this;
}

AnimatorController& AnimatorController::WhenBool(std::string_view parameter, bool value, std::string state,
                                                 std::string from) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(state);
  // The wanted value is expressed by the mode, so the threshold of 0 is not read.
  t.conditions.push_back(
      {std::string(parameter), value ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot, 0});
  transitions.push_back(std::move(t));
  return *this;
}

// There are no conditions, so time alone decides: an exit time of 1 leaves after one full pass. A
// negative one counts as no exit time and leaves on the next step.
AnimatorController& AnimatorController::AfterExit(std::string from, float exitTime, std::string state) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(state);
  t.exitTime = exitTime;
  transitions.push_back(std::move(t));
  return *this;
}

// Names are compared exactly. With duplicates the first one is found, and a missing name gives -1.
int AnimatorController::FindState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameter) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
