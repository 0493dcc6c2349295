#include "content/chibi/chibi_pose.h"

#include "engine/core/game_object.h"
#include "framework/Extensions/TransformExt.h"

namespace content {

void ChibiPose::Bind(engine::Transform& root) {
  rest_.clear();
  for (int j = 0; j < engine::HumanoidPose::kJointCount; ++j) {
    auto name = engine::HumanoidPose::BoneName(static_cast<engine::HumanoidPose::Joint>(j));
    if (engine::Transform* bone = TandrelExtension::TransformExt::FindDeepChild(root, name))
      rest_.push_back({bone, bone->localPosition()});
  }
  humanoid_.Bind(root);
}

void ChibiPose::Apply(const engine::PoseContext& context) {
  for (const Rest& r : rest_)
    if (engine::Transform* bone = r.bone.Get()) bone->SetLocalPosition(r.localPosition);
  humanoid_.Apply(context);
}

}  // namespace content
