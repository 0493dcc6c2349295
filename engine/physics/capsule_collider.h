#pragma once
#include "engine/physics/collider.h"

namespace engine {

// A capsule along a local axis (0 x, 1 y, 2 z): `height` end to end, caps included.
// A height up to twice the radius makes a ball.
class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  float height() const { return height_; }
  void SetHeight(float height);
  int direction() const { return direction_; }
  void SetDirection(int axis);

  ColliderGeometry geometry() const override;
  std::string_view typeName() const override { return "CapsuleCollider"; }

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

}  // namespace engine
