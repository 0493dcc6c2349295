/*
 * Stores the capsule's dimensions and axis unchecked, reports each change to the base collider and
 * describes the shape on request.
 */
#include "engine/physics/capsule_collider.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  GeometryChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  direction_ = axis;
  GeometryChanged();
}

ColliderGeometry CapsuleCollider::geometry() const {
  // g.size keeps its default, being meant for boxes.
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center();
  g.radius = radius_;
  g.height = height_;
  g.direction = direction_;
  return g;
}

}  // namespace engine
