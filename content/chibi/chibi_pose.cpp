/*
 * Records the local position of each bone found when a rig is bound, and restores those positions
 * before the humanoid motion is applied.
 */
#include "content/chibi/chibi_pose.h"

#include "engine/core/game_object.h"
#include "framework/Extensions/TransformExt.h"

namespace content {

void ChibiPose::Bind(engine::Transform& root) {
  // Starting over lets the same object bind again; joints the rig lacks leave no gaps.
  restCount_ = 0;
  for (int j = 0; j < engine::HumanoidPose::kJointCount; ++j) {
    auto name = engine::HumanoidPose::BoneName(static_cast<engine::HumanoidPose::Joint>(j));
    if (engine::Transform* bone = TandrelExtension::TransformExt::FindDeepChild(root, name))
      rest_[static_cast<size_t>(restCount_++)] = {bone, bone->localPosition()};
  }
  humanoid_.Bind(root);
}

void ChibiPose::Apply(const engine::PoseContext& context) {
  for (int i = 0; i < restCount_; ++i) {
    const Rest& r = rest_[static_cast<size_t>(i)];
    // Skips bones destroyed since Bind.
    if (engine::Transform* bone = r.bone.Get()) bone->SetLocalPosition(r.localPosition);
  }
  humanoid_.Apply(context);
}

}  // namespace content
