#pragma once
#include <cstdint>
#include <limits>

#include "engine/math/vec.h"
#include "engine/physics/ray.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// The physics of the current world in a few verbs (see PhysicsWorld for the system itself).
class Physics {
 public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest hit along the ray within maxDistance on the layers of layerMask (bit n = layer n).
  static bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = kAllLayers);

  // The collision matrix: whether colliders on layers a and b meet (both ways; triggers too).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  static Vec3 gravity();
  static void SetGravity(Vec3 gravity);

  // Brings moved transforms and changed colliders into the physics world now (queries do it themselves).
  static void SyncTransforms();
};

}  // namespace engine
