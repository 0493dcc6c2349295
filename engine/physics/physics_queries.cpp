/*
 * Casts a ray into the physics world and reports the nearest collider on it. Raycast turns away
 * unusable input, applies waiting transform changes, then hands a NearestHit to Bullet's ray test.
 * Bullet asks it whether an object is worth testing, then offers it the hits; the nearest accepted
 * one stays there for Raycast to read.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {

namespace {

// Nearest hit on the layers of a mask, seen per collider (parts of one body may lie on other layers).
struct NearestHit final : btCollisionWorld::RayResultCallback {
  NearestHit(uint32_t m, bool t) : mask(m), triggers(t) {
    // The exact ray-versus-shape test: the quick one is off by millimetres on round shapes.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  uint32_t mask;
  bool triggers;
  ColliderState* collider = nullptr;
  btVector3 normal;

  // Coarse test: a body's tag holds the layers of all its solids. With parts on layers 3 and 5 it
  // is 0x28 and passes a mask of 0x08, so addSingleResult still checks the part that was hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const ObjectTag& tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return tag.active && (triggers || !tag.trigger) && (tag.layers & mask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    // For a compound, Bullet passes the child's index in m_triangleIndex; a plain shape brings no
    // info, hence -1.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* c = ColliderOf(TagOf(r.m_collisionObject), child);
    // A part outside the mask must not shorten the ray, or it would hide a collider behind it.
    if (!c || !(mask & (1u << c->layer))) return m_closestHitFraction;
    collider = c;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return m_closestHitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                          QueryTriggers triggers) {
  Vec3 direction = ray.direction.Normalized();
  // The negated comparison also turns away a NaN distance; an infinite one passes and is cut to
  // kMaxRayLength below.
  if (!(maxDistance > 0) || direction.SqrLength() == 0 || !Finite(ray.origin) || !Finite(direction)) return false;
  SyncTransforms();
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(ray.origin);
  btVector3 to = ToBt(ray.origin + direction * length);
  NearestHit nearest(layerMask, triggers == QueryTriggers::Collide);
  impl_->world.rayTest(from, to, nearest);
  if (!nearest.collider) return false;
  float fraction = nearest.m_closestHitFraction;
  hit.point = FromBt(from.lerp(to, fraction));
  hit.normal = FromBt(nearest.normal).Normalized();
  hit.distance = fraction * length;
  hit.collider = nearest.collider->collider;
  hit.rigidbody = nearest.collider->body ? nearest.collider->body->rigidbody : nullptr;
  return true;
}

}  // namespace engine
