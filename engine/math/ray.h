#pragma once
#include "engine/math/vec.h"

namespace engine {

// A half-line from an origin along a direction (the direction need not be of unit length).
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};

  Vec3 GetPoint(float distance) const { return origin + direction.Normalized() * distance; }
};

}  // namespace engine
