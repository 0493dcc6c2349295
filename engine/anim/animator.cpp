/*
 * Runs one object's state machine over a shared, read-only controller. SetController turns the
 * controller's names into indices, and each Advance then picks a transition, moves time on, fires
 * the events passed and poses the bones. Event handlers may change the state or destroy the
 * animator in the middle of a step, so a counter of state entries and the object's id are checked
 * after each call. Enabling and disabling only join and leave the anim system's list.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// Returned by reference when there is no state, so it has to outlive the call.
const std::string kNoState;

bool Holds(AnimatorConditionMode mode, int intValue, bool boolValue, int threshold) {
  switch (mode) {
    case AnimatorConditionMode::Equals: return intValue == threshold;
    case AnimatorConditionMode::NotEqual: return intValue != threshold;
    case AnimatorConditionMode::Greater: return intValue > threshold;
    case AnimatorConditionMode::Less: return intValue < threshold;
    case AnimatorConditionMode::If: return boolValue;
    case AnimatorConditionMode::IfNot: return !boolValue;
  }
  return false;
}

}  // namespace

// Parameters are copied before the transitions are resolved, because conditions refer to them by
// index. Event handlers and the pose source stay in place across a change of controller.
void Animator::SetController(AnimatorControllerPtr controller) {
  controller_ = std::move(controller);
  parameters_.clear();
  transitions_.clear();
  eventOrder_.clear();
  state_ = -1;
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  for (const auto& p : c.parameters) parameters_.push_back({p.name, p.type, p.defaultInt, p.defaultBool});
  for (const auto& t : c.transitions) {
    Transition r{t.from.empty() ? -1 : c.FindState(t.from), c.FindState(t.to), t.exitTime, {}};
    // FindState gives -1 for a missing name, the same value that marks "any state", so an empty
    // `from` has to be told apart from an unknown one. Without this check a misspelt source would
    // fire from everywhere.
    if (r.to < 0 || (!t.from.empty() && r.from < 0)) {
      LogWarning("Animator controller '" + c.name + "': a transition names a missing state (" + t.from + " -> " +
                 t.to + ")");
      continue;
    }
    for (const auto& cond : t.conditions) {
      int index = FindParameter(cond.parameter);
      if (index < 0) {
        // A parameter only a transition names is declared by it.
        bool isBool = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        parameters_.push_back({cond.parameter, isBool ? AnimatorParameterType::Bool : AnimatorParameterType::Int, 0, false});
        index = static_cast<int>(parameters_.size()) - 1;
      }
      r.conditions.push_back({index, cond.mode, cond.threshold});
    }
    transitions_.push_back(std::move(r));
  }
  for (const auto& s : c.states) {
    // The controller is shared and const, so indices are sorted instead of the events: times 1, 0,
    // 0.5 give the order 1, 2, 0. The stable sort keeps events of equal time in the order they
    // were listed.
    std::vector<int> order(s.events.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return s.events[size_t(a)].normalizedTime < s.events[size_t(b)].normalizedTime; });
    eventOrder_.push_back(std::move(order));
  }
  int first = c.defaultState.empty() ? 0 : c.FindState(c.defaultState);
  // An unknown default state falls back to the first one. With no states at all, state_ stays -1
  // and Advance does nothing.
  if (first < 0 || first >= static_cast<int>(c.states.size())) first = c.states.empty() ? -1 : 0;
  if (first >= 0) Enter(first, 0);
}

void Animator::SetPoseSource(std::unique_ptr<PoseSource> source) {
  pose_ = std::move(source);
  // Binding waits for the next Advance, which passes this object's transform to the new source.
  poseBound_ = false;
}

int Animator::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::SetInteger(std::string_view name, int value) {
  int i = FindParameter(name);
  if (i < 0 || parameters_[size_t(i)].type != AnimatorParameterType::Int) {
    LogWarning("Animator on '" + this->name() + "': no integer parameter named '" + std::string(name) + "'");
    return;
  }
  parameters_[size_t(i)].intValue = value;
}

int Animator::GetInteger(std::string_view name) const {
  int i = FindParameter(name);
  return i >= 0 ? parameters_[size_t(i)].intValue : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
  int i = FindParameter(name);
  if (i < 0 || parameters_[size_t(i)].type != AnimatorParameterType::Bool) {
    LogWarning("Animator on '" + this->name() + "': no bool parameter named '" + std::string(name) + "'");
    return;
  }
  parameters_[size_t(i)].boolValue = value;
}

bool Animator::GetBool(std::string_view name) const {
  int i = FindParameter(name);
  return i >= 0 && parameters_[size_t(i)].boolValue;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  int s = controller_ ? controller_->FindState(stateName) : -1;
  if (s < 0) {
    LogWarning("Animator on '" + name() + "': no state named '" + std::string(stateName) + "'");
    return;
  }
  // Playing the current state restarts it, and its events can fire again. A negative start is
  // taken as 0.
  Enter(s, std::max(0.0f, normalizedTime));
}

const std::string& Animator::currentStateName() const {
  return state_ >= 0 ? controller_->states[size_t(state_)].name : kNoState;
}

// `state` must be a valid index. The floor on the length matches the one in Advance, so seconds
// and normalized time agree: entering a 2 s state at 0.5 starts it at 1 s.
void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  normalized_ = normalizedTime;
  const float length = std::max(controller_->states[size_t(state)].length, 1e-4f);
  stateSeconds_ = normalizedTime * length;
  justEntered_ = true;
  ++entries_;
}

void Animator::AddEventHandler(Component& owner, EventHandler handler) {
  std::erase_if(handlers_, [](const Handler& h) { return !h.owner; });
  handlers_.push_back({Ref<Component>(owner), std::move(handler)});
}

void Animator::RemoveEventHandlers(const Component& owner) {
  std::erase_if(handlers_, [&](const Handler& h) { return h.owner.Get() == &owner || !h.owner; });
}

// The first transition in controller order whose conditions hold wins, and at most one is taken
// per step.
void Animator::EvaluateTransitions() {
  for (const Transition& t : transitions_) {
    // An any-state transition skips its own target; otherwise a parameter that keeps its value
    // would restart the state every frame. One with a named source may lead back to itself.
    if (t.from >= 0 ? t.from != state_ : t.to == state_) continue;
    if (t.exitTime >= 0 && normalized_ < t.exitTime) continue;
    bool all = true;
    for (const Condition& c : t.conditions) {
      const Parameter& p = parameters_[size_t(c.parameter)];
      if (!Holds(c.mode, p.intValue, p.boolValue, c.threshold)) {
        all = false;
        break;
      }
    }
    if (all) {
      Enter(t.to, 0);
      return;
    }
  }
}

// Fires the current state's events between two normalized times, in order of time. In a looping
// state stepping from 0.9 to 2.1, an event at 0.25 fires once, at 1.25, while one at 1 fires
// twice, at 1 and 2.
void Animator::FireEvents(float from, float to) {
  const AnimatorState& s = controller_->states[size_t(state_)];
  const std::vector<int>& order = eventOrder_[size_t(state_)];
  // Events passed while nobody listens are not kept for later.
  if (order.empty() || handlers_.empty()) return;
  const uint64_t entry = entries_;
  const ObjectId self = Id();
  // Each pass k fires an event at k + t once, when that instant falls in (from, to]; the first step
  // in a state also takes the instant `from` itself, so events at 0 fire.
  const int lastPass = s.loop ? static_cast<int>(std::floor(to)) : 0;
  // A state that does not loop stays in pass 0, so its events do not repeat although normalized
  // time runs on past 1.
  for (int k = std::max(0, static_cast<int>(std::floor(from))); k <= lastPass; ++k) {
    for (int index : order) {
      const AnimationEvent& e = s.events[size_t(index)];
      const float at = static_cast<float>(k) + e.normalizedTime;
      if (!(at > from || (justEntered_ && at >= from)) || at > to) continue;
      const size_t n = handlers_.size();
      // Handlers added meanwhile wait for the next event; removals may shorten the list.
      for (size_t h = 0; h < n && h < handlers_.size(); ++h) {
        if (!handlers_[h].owner || !handlers_[h].call) continue;
        // A copy: the handler may add or remove handlers.
        EventHandler call = handlers_[h].call;
        call(e);
        // Destroyed at once by the handler, or sent to another state: the rest is moot.
        if (!Object::Resolve(self) || entries_ != entry) return;
      }
    }
  }
}

void Animator::Advance(float deltaTime) {
  if (!controller_ || state_ < 0) return;
  // Transitions come before time, so a parameter set during Update takes effect in the same frame.
  EvaluateTransitions();
  const AnimatorState& s = controller_->states[size_t(state_)];
  // A negative speed holds the state still, as time never runs backwards. With 0.02 s, animator
  // speed 2, state speed 1 and length 0.5 s, the step is 0.04 s and normalized time grows by 0.08.
  const float step = std::max(0.0f, deltaTime * speed * s.speed);
  const float length = std::max(s.length, 1e-4f);
  const float from = normalized_;
  normalized_ += step / length;
  stateSeconds_ += step;
  const uint64_t entry = entries_;
  // Taken before any handler runs, since members must not be touched once the animator is
  // destroyed.
  const ObjectId self = Id();
  FireEvents(from, normalized_);
  if (!Object::Resolve(self)) return;
  // If a handler switched state, the flag stays set so that the new state's events at time 0 fire
  // on the next step.
  if (entries_ == entry) justEntered_ = false;
  if (pose_ && state_ >= 0) {
    if (!poseBound_) {
      pose_->Bind(transform());
      poseBound_ = true;
    }
    // Looked up again because a handler may have changed the state. At normalized time 2.3 a
    // looping state is posed at 0.3, and one that does not loop holds its end at 1.
    const AnimatorState& now = controller_->states[size_t(state_)];
    float phase = now.loop ? normalized_ - std::floor(normalized_) : std::min(normalized_, 1.0f);
    pose_->Apply({now, state_, phase, normalized_, stateSeconds_, step});
  }
}

void Animator::OnEnable() {
  // In a world without an anim system nothing is registered, and time moves only when Advance is
  // called directly.
  if (auto* system = AnimSystem::Of(gameObject().world())) system->Add(*this);
}

void Animator::OnDisable() {
  if (auto* system = AnimSystem::Of(gameObject().world())) system->Remove(*this);
}

}  // namespace engine
