#pragma once
#include <string_view>

#include "engine/core/transform.h"
#include "engine/math/vec.h"

namespace TandrelExtension {

class TransformExt {
 public:
  TransformExt() = delete;

  // The first descendant named name, searched depth-first (a child's whole subtree before its next
  // sibling); nullptr when none. The transform itself is not a candidate.
  static engine::Transform* FindDeepChild(const engine::Transform& parent, std::string_view name);

  // Sets the local scale. With keepChildrenScale the direct children's local scales are divided by the
  // change, so their world scale stays (an axis scaled from or to 0 cannot be kept and is left).
  static void SetScale(engine::Transform& transform, engine::Vec3 scale, bool keepChildrenScale = false);
  static void SetScale(engine::Transform& transform, float scale, bool keepChildrenScale = false) {
    SetScale(transform, engine::Vec3{scale, scale, scale}, keepChildrenScale);
  }
};

}  // namespace TandrelExtension
