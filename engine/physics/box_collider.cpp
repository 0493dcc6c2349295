/*
 * Stores the box size unchecked, reports changes to the base collider and describes the shape on
 * request.
 */
#include "engine/physics/box_collider.h"

namespace engine {

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  GeometryChanged();
}

ColliderGeometry BoxCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Box;
  g.center = center();
  g.size = size_;
  return g;
}

}  // namespace engine
