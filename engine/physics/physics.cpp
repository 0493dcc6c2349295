/*
 * Forwards static physics calls to the PhysicsWorld of the current world, looked up afresh on each
 * call, so nothing is cached across a change of world. Without one, queries report false and
 * changes are dropped.
 */
#include "engine/physics/physics.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

PhysicsWorld* Current() { return World::HasCurrent() ? World::Current().GetSystem<PhysicsWorld>() : nullptr; }

}  // namespace

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
  PhysicsWorld* p = Current();
  // With no physics world, `hit` is left untouched.
  return p && p->Raycast(ray, maxDistance, layerMask, hit, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  // Leaves `triggers` at its default, so this overload ignores trigger colliders.
  return Raycast(ray, maxDistance, layerMask, hit);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* p = Current()) p->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* p = Current();
  return p && p->GetIgnoreLayerCollision(a, b);
}

Vec3 Physics::gravity() {
  PhysicsWorld* p = Current();
  // A fallback only: a SetGravity made without a physics world is not remembered.
  return p ? p->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(Vec3 gravity) {
  if (PhysicsWorld* p = Current()) p->SetGravity(gravity);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* p = Current()) p->SyncTransforms();
}

}  // namespace engine
