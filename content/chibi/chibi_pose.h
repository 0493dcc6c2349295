#pragma once
#include <array>
#include <vector>

#include "engine/anim/humanoid_pose.h"
#include "engine/core/ref.h"

namespace content {

// The stock humanoid motions, plus putting every bone back at its rest offset first: a ragdoll fall
// leaves the bones wherever they came to rest, and the animator is what brings the body back under the root.
class ChibiPose final : public engine::PoseSource {
 public:
  void Bind(engine::Transform& root) override;
  void Apply(const engine::PoseContext& context) override;

 private:
  struct Rest {
    engine::Ref<engine::Transform> bone;
    engine::Vec3 localPosition;
  };
  engine::HumanoidPose humanoid_;
  // One per joint the rig has, in place: binding a chibi taken from the pool takes no heap block.
  std::array<Rest, engine::HumanoidPose::kJointCount> rest_{};
  int restCount_ = 0;
};

}  // namespace content
