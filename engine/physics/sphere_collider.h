#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A ball of `radius` around `center`; the largest axis of the object's scale sizes it.
class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

  ColliderGeometry geometry() const override;
  std::string_view typeName() const override { return "SphereCollider"; }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
