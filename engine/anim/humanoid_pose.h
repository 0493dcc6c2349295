#pragma once
#include <array>
#include <string_view>

#include "engine/anim/animator_controller.h"
#include "engine/anim/pose_source.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

// The stock procedural poses of a humanoid rig, keyed by state name: "Idle" (breathing sway),
// "Walking" and "Running" (legs and arms swing in opposition), "Climbing" (arms reach up in turn,
// legs step). Other states hold the rest pose. Bones are found by the rig's names beneath the
// animator's object; missing ones are skipped. Limbs swing towards the character's forward
// whatever the bones' own axes, and changes of state blend over a fraction of a second.
class HumanoidPose final : public PoseSource {
 public:
  enum Joint { Hips, LeftUpLeg, LeftLeg, RightUpLeg, RightLeg, Spine, LeftArm, LeftForeArm, RightArm, RightForeArm, Head, kJointCount };

  static std::string_view BoneName(Joint joint);

  void Bind(Transform& root) override;
  void Apply(const PoseContext& context) override;

  bool bound(Joint joint) const { return bones_[joint].bone.Get() != nullptr; }
  // The swing applied last frame, degrees towards forward (tests and tools).
  float angle(Joint joint) const { return angles_[joint]; }

 private:
  struct Bone {
    Ref<Transform> bone;
    Quat rest;          // local rotation at bind
    Vec3 swingAxis;     // in the parent's space: positive turns the limb towards forward
    Quat lower;         // extra turn bringing a sideways (T-pose) arm down; identity otherwise
  };
  enum class Motion { Rest, Idle, Walking, Running, Climbing };
  void Targets(Motion motion, float phase, std::array<float, kJointCount>& out) const;

  std::array<Bone, kJointCount> bones_{};
  std::array<float, kJointCount> angles_{};
  int lastState_ = -1;
  Motion motion_ = Motion::Rest;  // of lastState_
};

// The chibi's state machine: integer "AnimMode" 0 Idle, 1 Running, 2 Walking, 3 Climbing.
AnimatorControllerPtr HumanoidController();

}  // namespace engine
