/*
 * Moves bodies, colliders and joints in and out of Bullet's world and copies mass, gravity,
 * damping and frozen axes onto the bodies. Most changes only take the object out and queue it;
 * Flush later works through colliders, then bodies, then joints. The dirty and pending flags keep
 * an entry from being queued twice. Joints go before the body they hold, since Bullet's
 * constraints refer to their bodies.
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

namespace engine {

// ---- registration ----

void PhysicsWorld::Impl::MarkDirty(ColliderState& c, bool rebuild) {
  // The flag adds up: a collider queued for a move and then for a rebuild keeps its one entry but
  // is rebuilt.
  c.rebuild = c.rebuild || rebuild;
  if (c.dirty) return;
  c.dirty = true;
  dirtyColliders.push_back(&c);
}

// Leaves the body out until RebuildBody runs from Flush. The loop ends because DestroyConstraint
// erases the joint from this body's list; the joints wait as pending and are built again
// afterwards. The body's triggers have objects of their own and stay in.
void PhysicsWorld::Impl::TakeOut(BodyState& b) {
  while (!b.joints.empty()) DestroyConstraint(*b.joints.back());
  retryJoints = true;  // joints resting on it are looked at again
  if (b.inWorld) {
    Leave(*b.body);
    b.inWorld = false;
  }
  b.parked = false;
  if (!b.dirty) {
    b.dirty = true;
    dirtyBodies.push_back(&b);
  }
}

void PhysicsWorld::Impl::DestroyConstraint(JointState& j) {
  if (j.constraint) {
    // The world keeps a plain pointer to the constraint, so it must be removed there before it is
    // freed.
    world.removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  if (j.own) EraseValue(j.own->joints, &j);
  if (j.connected) EraseValue(j.connected->joints, &j);
  j.own = nullptr;
  j.connected = nullptr;
  MarkPending(j);
}

void PhysicsWorld::Impl::MarkPending(JointState& j) {
  retryJoints = true;
  j.resting = false;
  if (j.pending) return;
  j.pending = true;
  pendingJoints.push_back(&j);
}

// Reads body and trigger as last built, so it must run before ProcessCollider stores the new
// values. Losing a solid changes the body's shape and centre of mass and forces a rebuild; losing
// a trigger does not.
void PhysicsWorld::Impl::Unplace(ColliderState& c) {
  if (!c.placed) return;
  c.placed = false;
  if (c.object) Leave(*c.object);
  if (BodyState* b = c.body) {
    if (c.trigger) {
      EraseValue(b->triggers, &c);
      if (b->triggers.empty()) EraseValue(triggerBodies, b);
    } else {
      EraseValue(b->solids, &c);
      TakeOut(*b);
    }
  }
  c.body = nullptr;
}

void PhysicsWorld::Impl::DropPairs(int32_t instance) {
  auto involves = [instance](const TriggerPair& p) {
    return p.firstInstance == instance || p.secondInstance == instance;
  };
  previous.erase(std::remove_if(previous.begin(), previous.end(), involves), previous.end());
}

bool PhysicsWorld::Impl::Refuse(ColliderState& c, const std::string& problem) {
  if (problem.empty()) {
    // Clearing the flag lets a later failure be logged again, while repeated failures in a row log
    // once.
    c.refused = false;
    return false;
  }
  Unplace(c);
  DropPairs(c.instanceId);
  if (!c.refused) {
    c.refused = true;
    LogError(std::string(c.collider->typeName()) + " on \"" + c.collider->name() + "\" refused: " + problem +
             "; it takes no part in physics until fixed");
  }
  return true;
}

void PhysicsWorld::Impl::ReAdd(btCollisionObject& object) {
  // A fresh proxy drops cached pairs and contacts, so the filter decides again.
  if (!object.getBroadphaseHandle()) return;
  Leave(object);
  Enter(object);
}

void PhysicsWorld::Impl::Watch(MoveNote& note, Transform& t) {
  // The queue must be set before listening starts, since TransformChanged reads it without a
  // check.
  note.queue = &moves;
  t.AddListener(note);
}

// Listening stops first so that nothing can queue the note again; a note left on the queue would
// still be read by the next Sync.
void PhysicsWorld::Impl::Unwatch(MoveNote& note) {
  note.StopWatching();
  if (note.queued) EraseValue(moves.notes, &note);
  note.queued = false;
}

void PhysicsWorld::Impl::Enter(btCollisionObject& object) {
  // The library puts static and kinematic bodies in the group of the fixed, which the pair filter
  // reads first; a static solid collider joins them. Triggers stay in the default group.
  if (auto* body = btRigidBody::upcast(&object)) {
    world.addRigidBody(body);
  } else if (object.isStaticObject() && object.hasContactResponse()) {
    world.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  } else {
    world.addCollisionObject(&object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
}

// The broadphase handle tells whether the object is in the world, so leaving twice does nothing.
void PhysicsWorld::Impl::Leave(btCollisionObject& object) {
  if (!object.getBroadphaseHandle()) return;
  if (auto* body = btRigidBody::upcast(&object)) world.removeRigidBody(body);
  else world.removeCollisionObject(&object);
}

// The body's own tag is worked out again in RebuildBody; its triggers are not rebuilt there, so
// theirs change here.
void PhysicsWorld::Impl::RefilterBody(BodyState& b) {
  TakeOut(b);
  for (ColliderState* t : b.triggers) {
    t->tag.active = b.rigidbody->detectCollisions();
    ReAdd(*t->object);
  }
}

// Union over the layers: for layers 0 and 2 (0b101) it gives allowed[0] | allowed[2].
uint32_t PhysicsWorld::Impl::MeetsOf(uint32_t layers) const {
  uint32_t meets = 0;
  for (int l = 0; l < 32; ++l)
    if (layers & (1u << l)) meets |= allowed[l];
  return meets;
}

// ---- settings ----

void PhysicsWorld::Impl::ApplyMass(BodyState& b, bool wake) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rigidbody;
  if (rb.isKinematic()) {
    // Zero mass makes Bullet set the static flag, so the flags are corrected after this call, not
    // before.
    body.setMassProps(0, btVector3(0, 0, 0));
    // Kinematic, not static: the library then sweeps it and lets it push.
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() &
                           ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    // Inertia grows linearly with mass: a unit inertia of 0.1 becomes 0.5 at mass 5.
    body.setMassProps(rb.mass(), b.unitInertia * rb.mass());
    // Forced, because Bullet's plain setter does not leave DISABLE_DEACTIVATION.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    if (wake) body.activate(true);
  }
  // The world inertia depends on the body's rotation, so RebuildBody sets the pose before it calls
  // this.
  body.updateInertiaTensor();
  b.tag.dynamic = !rb.isKinematic();
}

void PhysicsWorld::Impl::ApplySettings(BodyState& b) {
  btRigidBody& body = *b.body;
  const Rigidbody& rb = *b.rigidbody;
  if (rb.useGravity()) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(owner.gravity_));
  } else {
    // Without the flag, Bullet would give the body the world's gravity again when it is added.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.setDamping(DampingFor(rb.drag(), stepDelta), DampingFor(rb.angularDrag(), stepDelta));
  RigidbodyConstraints c = rb.constraints();
  // A factor of 0 freezes an axis: FreezePositionY alone gives (1, 0, 1).
  auto free = [c](RigidbodyConstraints bit) { return HasAny(c, bit) ? 0.0f : 1.0f; };
  body.setLinearFactor({free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                        free(RigidbodyConstraints::FreezePositionZ)});
  body.setAngularFactor({free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                         free(RigidbodyConstraints::FreezeRotationZ)});
}

}  // namespace engine
