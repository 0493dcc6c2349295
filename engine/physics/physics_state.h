#pragma once
// Private to engine/physics: what the physics world keeps for each body, collider and joint.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"

namespace engine {

class CharacterJoint;
class Rigidbody;
struct BodyState;
struct ColliderState;
struct JointState;
class MoveNote;

// A transform as last seen. The parent is kept too: the version sums the counters up the hierarchy,
// so a move to another parent can leave it unchanged.
struct TransformStamp {
  uint64_t version = 0;
  const Transform* parent = nullptr;
  bool Matches(const Transform& t) const { return t.version() == version && t.parent() == parent; }
  void Take(const Transform& t) {
    version = t.version();
    parent = t.parent();
  }
};

// Bodies and colliders whose transforms changed since the world last looked (and kinematic targets
// waiting for the step), so the look before a step touches only those.
struct MoveQueue {
  std::vector<MoveNote*> notes;
  // The body whose pose is being written back: that move, and the move of its colliders with it, is
  // not news (the write-back reads them at once).
  const BodyState* writing = nullptr;
};

// Watches the transform of one body or one collider and puts itself on the world's queue when it
// changes.
class MoveNote final : public TransformListener {
 public:
  void TransformChanged() override;
  MoveQueue* queue = nullptr;
  BodyState* body = nullptr;          // the body it watches for, or
  ColliderState* collider = nullptr;  // the collider
  bool queued = false;
};

// What the pair filter reads for every collision object; the object's user pointer.
struct ObjectTag {
  BodyState* body = nullptr;          // the body it moves with; null: static
  ColliderState* collider = nullptr;  // the collider of a static or trigger object; null for a body
  uint32_t layers = 0;                // bit per layer of its colliders
  uint32_t meets = 0;                 // layers that the collision matrix lets its colliders meet
  bool trigger = false;
  bool dynamic = false;  // moved by the simulation (a body that is not kinematic)
  bool active = false;   // detects collisions and has a shape
};

// Whether two collision objects may touch or overlap at all.
inline bool Meets(const ObjectTag& a, const ObjectTag& b) {
  if (!a.active || !b.active) return false;
  if (a.body && a.body == b.body) return false;
  if (a.trigger || b.trigger) {
    if (!a.body && !b.body) return false;  // two static colliders never meet
  } else if (!a.dynamic && !b.dynamic) {
    return false;  // nothing would move
  }
  return (a.meets & b.layers) != 0;
}

struct ColliderState {
  Collider* collider = nullptr;
  int32_t instanceId = 0;  // orders trigger pairs
  size_t index = 0;  // in the world's collider list

  BodyState* body = nullptr;  // the body it belongs to; null: static (or not placed)
  // Static and trigger colliders have an object of their own; solid colliders of a body are part of
  // the body's shape.
  std::unique_ptr<btCollisionObject> object;
  ObjectTag tag;
  std::unique_ptr<btCollisionShape> shape;
  ColliderGeometry geometry;  // as last built
  Vec3 scale{1, 1, 1};        // lossy scale as last built
  btTransform local = btTransform::getIdentity();  // pose in the body's object frame (static: world)
  TransformStamp seen;  // its transform as last built or written
  MoveNote note;        // watches its transform while it is in the world
  int layer = 0;
  bool trigger = false;  // as last built
  bool placed = false;   // in the world (directly or as part of its body)
  bool refused = false;  // degenerate shape, logged once
  bool dirty = false;    // waiting in the world's dirty list
  bool rebuild = false;  // shape or filter must be rebuilt even if nothing seems to differ
};

struct BodyState {
  Rigidbody* rigidbody = nullptr;
  size_t index = 0;      // in the world's body list
  uint64_t sequence = 0; // registration order, to keep write-back order stable
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // when more than one solid collider
  btEmptyShape empty;                         // when there is none
  ObjectTag tag;
  std::vector<ColliderState*> solids;    // in the order they give the shape's children
  std::vector<ColliderState*> triggers;  // moved along each step
  std::vector<JointState*> joints;       // built joints this body takes part in
  btTransform centerOfMass = btTransform::getIdentity();  // in the body's object frame
  btTransform centerOfMassInverse = btTransform::getIdentity();  // kept with it: the sync needs both ways
  btVector3 unitInertia{0.1f, 0.1f, 0.1f};                 // for a mass of 1
  TransformStamp seen;  // its transform as last seen or written
  MoveNote note;        // watches its transform while it is in the world
  int depth = 0;         // ancestors of the body's object; parents write back before children
  bool inWorld = false;
  // Kinematic with nothing to touch (no collider, or collisions off): kept out of the library's world,
  // where it would only cost broadphase work at every move.
  bool parked = false;
  // Parked and moved since its pose was last put on the library's body: a climbing chibi's bones move
  // every frame and the pose is wanted only when the body joins the world or is asked for it.
  bool poseStale = false;
  bool added = false;             // has been in the world
  bool dirty = false;             // out of the world until rebuilt
  bool activeBeforeStep = false;  // awake when the step began (it may fall asleep during it)
  bool movedByTarget = false;     // a kinematic target was applied in this step
  bool targeted = false;          // waiting in the world's list of targets
  bool hasTargetPosition = false;
  bool hasTargetRotation = false;
  Vec3 targetPosition;
  Quat targetRotation;

  // The library body's pose (centre of mass), the transform's when that has not been put on it yet.
  btTransform LibraryPose(const Transform& t) const {
    if (!poseStale) return body->getWorldTransform();
    return ToBt(t.position(), t.rotation()) * centerOfMass;
  }
};

struct JointState {
  CharacterJoint* joint = nullptr;
  size_t index = 0;
  BodyState* own = nullptr;        // while built
  BodyState* connected = nullptr;  // while built; null: held to the world
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  bool pending = true;  // waiting in the world's pending list
  // Ready, its frames known, but a body it holds is kinematic and touches nothing, so it waits
  // outside the library's world too; it holds as it would.
  bool resting = false;
  bool warned = false;  // a missing body was logged
};

inline void MoveNote::TransformChanged() {
  if (queued) return;
  const BodyState* writing = queue->writing;
  if (writing && (body == writing || (collider && collider->body == writing))) return;
  queued = true;
  queue->notes.push_back(this);
}

}  // namespace engine
