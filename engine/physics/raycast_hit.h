#pragma once
#include "engine/math/vec.h"

namespace engine {

class Collider;
class Rigidbody;

// What a ray cast found. The pointers are valid for the frame of the cast only.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  // The body the collider moves with; null for a static collider.
  Rigidbody* rigidbody = nullptr;
};

}  // namespace engine
