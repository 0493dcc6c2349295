#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/system.h"

namespace engine {

class Animator;
class World;

// Steps every enabled animator after Update (and the sequences, delays and tweens) and before
// LateUpdate, so LateUpdate sees this frame's pose.
class AnimSystem : public System {
 public:
  static AnimSystem* Of(World& world);
  void AfterUpdate(float deltaTime, float unscaledDeltaTime) override;

  void Add(Animator& animator);
  void Remove(Animator& animator);
  size_t animatorCount() const;

  ~AnimSystem() override;

 private:
  std::vector<Animator*> animators_;  // null where one left during a step
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace engine
