#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A call made when a state's normalized time passes `normalizedTime` (0 start, 1 end of a pass).
struct AnimationEvent {
  float normalizedTime = 1;
  std::string function;
  int intParameter = 0;
  float floatParameter = 0;
  std::string stringParameter;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds of one pass at speed 1
  bool loop = true;
  float speed = 1;
  std::vector<AnimationEvent> events;
};

enum class AnimatorParameterType { Int, Bool };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Int;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { Equals, NotEqual, Greater, Less, If, IfNot };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::Equals;
  int threshold = 0;  // for the integer modes
};

// Moves to `to` when every condition holds (from `from`, or from any other state when empty).
// With an exit time, only once the state's normalized time has reached it.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1;  // below zero: none
};

// The data of a state machine: parameters, states, transitions. Shared by every animator that
// uses it; each animator keeps its own parameter values and current state.
class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  // Empty: the first state.
  std::string defaultState;

  // builders
  AnimatorController& AddInt(std::string parameter, int defaultValue = 0);
  AnimatorController& AddBool(std::string parameter, bool defaultValue = false);
  AnimatorState& AddState(std::string stateName, float length = 1, bool loop = true);
  // From any state to `state` while the integer parameter equals `value`.
  AnimatorController& WhenInt(std::string_view parameter, int value, std::string state);
  // From `from` (empty: any state) to `state` while the bool parameter has `value`.
  AnimatorController& WhenBool(std::string_view parameter, bool value, std::string state, std::string from = {});
  // From `from` to `state` once `from` has played to `exitTime`.
  AnimatorController& AfterExit(std::string from, float exitTime, std::string state);

  int FindState(std::string_view stateName) const;
  int FindParameter(std::string_view parameter) const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace engine
