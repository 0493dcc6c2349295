/*
 * Keeps the list of enabled animators and advances each of them once per frame. An animator stores
 * its own slot number, so it can leave without a search. While a step runs, slots are only
 * blanked; the list is closed up and renumbered afterwards.
 */
#include "engine/anim/anim_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace engine {

AnimSystem* AnimSystem::Of(World& world) { return world.GetSystem<AnimSystem>(); }

AnimSystem::~AnimSystem() {
  for (Animator* a : animators_)
    if (a) a->registryIndex_ = -1;
}

void AnimSystem::Add(Animator& a) {
  // A slot number of -1 means unregistered, so adding twice cannot step an animator twice.
  if (a.registryIndex_ >= 0) return;
  a.registryIndex_ = static_cast<int>(animators_.size());
  animators_.push_back(&a);
}

void AnimSystem::Remove(Animator& a) {
  if (a.registryIndex_ < 0) return;
  auto i = static_cast<size_t>(a.registryIndex_);
  a.registryIndex_ = -1;
  if (stepping_) {
    // Event handlers may disable animators mid-step: leave a hole, close it afterwards.
    animators_[i] = nullptr;
    holes_ = true;
    return;
  }
  Animator* last = animators_.back();
  animators_.pop_back();
  // The last animator fills the gap: removing slot 1 of 4 moves slot 3 into it, so the stepping
  // order is not fixed.
  if (last != &a) {
    animators_[i] = last;
    last->registryIndex_ = static_cast<int>(i);
  }
}

size_t AnimSystem::animatorCount() const {
  return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimSystem::AfterUpdate(float deltaTime, float unscaledDeltaTime) {
  stepping_ = true;
  // Animators enabled during the step start next frame.
  const size_t n = animators_.size();
  // Indexed, because an Add from a handler may reallocate the vector.
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i];
    if (!a) continue;
    a->Advance(a->updateMode == Animator::UpdateMode::UnscaledTime ? unscaledDeltaTime : deltaTime);
  }
  stepping_ = false;
  if (holes_) {
    holes_ = false;
    std::erase(animators_, nullptr);
    for (size_t i = 0; i < animators_.size(); ++i) animators_[i]->registryIndex_ = static_cast<int>(i);
  }
}

}  // namespace engine
