/*
 * Stores a ball's radius, reports each change through GeometryChanged and describes the shape on
 * request.
 */
#include "engine/physics/sphere_collider.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  GeometryChanged();
}

ColliderGeometry SphereCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Sphere;
  g.center = center();
  g.radius = radius_;
  return g;
}

}  // namespace engine
