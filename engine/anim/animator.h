#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/pose_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

// Plays a state machine: parameters choose states through the controller's transitions, time
// runs through the current state firing its events, and a pose source moves the bones. Runs after
// Update and before LateUpdate while enabled; a disabled animator leaves the bones where they are
// and keeps its state and parameters for when it is enabled again.
class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  float speed = 1;
  UpdateMode updateMode = UpdateMode::Normal;

  // Enters the default state with every parameter at its default.
  void SetController(AnimatorControllerPtr controller);
  const AnimatorController* controller() const { return controller_.get(); }
  void SetPoseSource(std::unique_ptr<PoseSource> source);
  PoseSource* poseSource() const { return pose_.get(); }

  // parameters (an unknown name is logged and ignored; reads give the default)
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const { return FindParameter(name) >= 0; }

  // states
  // Jumps to the state at once, from `normalizedTime` into it (an unknown name is logged and ignored).
  void Play(std::string_view stateName, float normalizedTime = 0);
  // Empty without a controller.
  const std::string& currentStateName() const;
  bool IsInState(std::string_view stateName) const { return currentStateName() == stateName; }
  // Passes played plus the position in the current one (beyond 1 once a pass is done).
  float normalizedTime() const { return normalized_; }
  float stateSeconds() const { return stateSeconds_; }

  // events
  using EventHandler = std::function<void(const AnimationEvent&)>;
  // Hears every event; dropped once `owner` is destroyed.
  void AddEventHandler(Component& owner, EventHandler handler);
  void RemoveEventHandlers(const Component& owner);

  // One step of `deltaTime` seconds (before speed): transitions, time, events, pose.
  // The anim system calls it every frame with scaled or unscaled time as the update mode says.
  void Advance(float deltaTime);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimSystem;
  struct Parameter {
    std::string name;
    AnimatorParameterType type;
    int intValue;
    bool boolValue;
  };
  struct Condition {
    int parameter;
    AnimatorConditionMode mode;
    int threshold;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    float exitTime;
    std::vector<Condition> conditions;
  };
  struct Handler {
    Ref<Component> owner;
    EventHandler call;
  };

  int FindParameter(std::string_view name) const;
  void Enter(int state, float normalizedTime);
  void EvaluateTransitions();
  void FireEvents(float from, float to);

  AnimatorControllerPtr controller_;
  std::unique_ptr<PoseSource> pose_;
  bool poseBound_ = false;
  std::vector<Parameter> parameters_;
  std::vector<Transition> transitions_;
  std::vector<std::vector<int>> eventOrder_;  // per state: its events by time
  std::vector<Handler> handlers_;
  int state_ = -1;
  float normalized_ = 0;
  float stateSeconds_ = 0;
  bool justEntered_ = false;  // events at time 0 fire on the first step in a state
  uint64_t entries_ = 0;      // counts state entries, so a handler's Play stops the old state's events
  int registryIndex_ = -1;
};

}  // namespace engine
