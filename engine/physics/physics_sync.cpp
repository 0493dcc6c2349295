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

// ---- before a step or a query ----

void PhysicsWorld::Impl::Sync() {
  if (refilterAll) {
    refilterAll = false;
    for (auto& b : bodies) TakeOut(*b);
    for (auto& c : colliders) {
      if (!c->placed || !c->object) continue;
      c->tag.meets = MeetsOf(c->tag.layers);
      ReAdd(*c->object);
    }
  }
  // Only what changed since the last look: the transforms that told their notes.
  for (size_t i = 0; i < moves.notes.size(); ++i) {
    MoveNote& note = *moves.notes[i];
    note.queued = false;
    if (note.body) Look(*note.body);
    else Look(*note.collider);
  }
  moves.notes.clear();
  Flush();
}

void PhysicsWorld::Impl::Look(BodyState& b) {
  const Transform& t = b.rigidbody->transform();
  if (b.parked) {
    // Its pose is read from the transform when wanted; the stamp is taken when it joins the world.
    b.poseStale = true;
  } else {
    if (b.seen.Matches(t)) return;
    b.seen.Take(t);
    Teleport(b);
  }
  int depth = DepthOf(t);
  if (depth != b.depth) {
    b.depth = depth;
    orderDirty = true;
  }
}

void PhysicsWorld::Impl::Look(ColliderState& c) {
  const Collider& collider = *c.collider;
  if (!c.seen.Matches(collider.transform())) MarkDirty(c, false);
  else if (c.placed && collider.gameObject().layer() != c.layer) MarkDirty(c, true);
}

void PhysicsWorld::Impl::Flush() {
  // Colliders first (they decide the bodies' shapes), then bodies, then the joints between them.
  for (size_t i = 0; i < dirtyColliders.size(); ++i) ProcessCollider(*dirtyColliders[i]);
  dirtyColliders.clear();
  for (size_t i = 0; i < dirtyBodies.size(); ++i) RebuildBody(*dirtyBodies[i]);
  dirtyBodies.clear();
  // A waiting joint can only be made once one of its bodies joins the world (or it is changed).
  if (!pendingJoints.empty() && retryJoints) {
    retryJoints = false;
    size_t kept = 0;
    for (size_t i = 0; i < pendingJoints.size(); ++i) {
      JointState* j = pendingJoints[i];
      if (BuildJoint(*j)) j->pending = false;
      else pendingJoints[kept++] = j;
    }
    pendingJoints.resize(kept);
  }
  if (orderDirty) {
    orderDirty = false;
    std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyState* a, const BodyState* b) {
      return a->depth != b->depth ? a->depth < b->depth : a->sequence < b->sequence;
    });
  }
}

BodyState* PhysicsWorld::Impl::ResolveOwner(const ColliderState& c) const {
  const GameObject& own = c.collider->gameObject();
  // The body on the collider's own object is always the nearest.
  if (c.body && &c.body->rigidbody->gameObject() == &own) return c.body;
  for (const Transform* t = &own.transform(); t; t = t->parent()) {
    for (const auto& component : t->gameObject().components()) {
      auto* rb = As<Rigidbody>(*component);
      if (rb && rb->state_) return rb->state_;
    }
  }
  return nullptr;
}

void PhysicsWorld::Impl::ProcessCollider(ColliderState& c) {
  c.dirty = false;
  Collider& collider = *c.collider;
  const Transform& t = collider.transform();
  c.seen.Take(t);
  ColliderGeometry g = collider.geometry();
  WorldPose pose = PoseOf(t);
  if (Refuse(c, ProblemWith(g, pose.scale))) return;

  BodyState* owner = ResolveOwner(c);
  Vec3 center = pose.TransformPoint(g.center);
  btTransform local;
  if (owner) {
    WorldPose ownerPose = PoseOf(owner->rigidbody->transform());
    Quat inverse = ownerPose.rotation.Inverse();
    local = ToBt(inverse * (center - ownerPose.position), inverse * pose.rotation);
  } else {
    local = ToBt(center, pose.rotation);
  }
  int layer = collider.gameObject().layer();
  bool trigger = collider.isTrigger();
  bool sameShape = c.placed && !c.rebuild && owner == c.body && trigger == c.trigger && layer == c.layer &&
                   SameGeometry(g, c.geometry) && pose.scale == c.scale;
  if (sameShape) {
    if (SameTransform(local, c.local)) return;
    if (!owner) {
      c.local = local;
      c.object->setWorldTransform(local);
      world.updateSingleAabb(c.object.get());
      return;
    }
    if (trigger) {
      c.local = local;  // placed with its body before the next step
      return;
    }
  }

  Unplace(c);
  c.rebuild = false;
  c.geometry = g;
  c.scale = pose.scale;
  c.trigger = trigger;
  c.layer = layer;
  c.local = local;
  c.shape = BuildShape(g, pose.scale);
  c.body = owner;
  c.placed = true;
  if (owner && !trigger) {
    owner->solids.push_back(&c);
    TakeOut(*owner);
    return;
  }
  if (!c.object) c.object = std::make_unique<btCollisionObject>();
  btCollisionObject& object = *c.object;
  object.setCollisionShape(c.shape.get());
  int flags = owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object.setCollisionFlags(flags);
  object.setFriction(kFriction);
  c.tag = {};
  c.tag.body = owner;
  c.tag.collider = &c;
  c.tag.layers = 1u << layer;
  c.tag.meets = allowed[layer];
  c.tag.trigger = trigger;
  c.tag.active = owner ? owner->rigidbody->detectCollisions() : true;
  object.setUserPointer(&c.tag);
  if (owner) {
    // A parked body keeps no pose of its own; with a trigger to carry it takes part again.
    if (owner->parked) TakeOut(*owner);
    object.setWorldTransform(owner->body->getWorldTransform() * owner->centerOfMassInverse * local);
    if (owner->triggers.empty()) triggerBodies.push_back(owner);
    owner->triggers.push_back(&c);
  } else {
    object.setWorldTransform(local);
  }
  // Static solids never wake up on their own; a static trigger stays awake to see sleeping bodies.
  object.forceActivationState(!owner && !trigger ? ISLAND_SLEEPING : ACTIVE_TAG);
  Enter(object);
}

void PhysicsWorld::Impl::RebuildBody(BodyState& b) {
  b.dirty = false;
  Rigidbody& rb = *b.rigidbody;
  btCollisionShape* shape = &b.empty;
  btTransform com = btTransform::getIdentity();
  btVector3 unit(0.1f, 0.1f, 0.1f);
  size_t n = b.solids.size();
  if (n == 1) {
    shape = b.solids[0]->shape.get();
    com = b.solids[0]->local;
    shape->calculateLocalInertia(1, unit);
  } else if (n > 1) {
    if (!b.compound) b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    std::vector<btScalar> masses(n);
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
      compound.addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
      masses[i] = Volume(b.solids[i]->geometry, b.solids[i]->scale);
      total += masses[i];
    }
    for (btScalar& m : masses) m = total > 0 ? m / total : 1.0f / static_cast<float>(n);
    compound.calculatePrincipalAxisTransform(masses.data(), com, unit);
    btTransform toPrincipal = com.inverse();
    for (size_t i = 0; i < n; ++i)
      compound.updateChildTransform(static_cast<int>(i), toPrincipal * b.solids[i]->local, i + 1 == n);
    shape = &compound;
  }
  b.centerOfMass = com;
  b.centerOfMassInverse = com.inverse();
  b.unitInertia = unit;
  b.body->setCollisionShape(shape);
  btTransform objectWorld = PoseOf(rb.transform()).ToBt();
  b.body->setWorldTransform(objectWorld * com);
  b.body->setInterpolationWorldTransform(objectWorld * com);
  b.poseStale = false;
  // A changed shape wakes the body; a new body told to sleep before its first step sleeps on.
  ApplyMass(b, b.added || b.body->getActivationState() != ISLAND_SLEEPING);
  ApplySettings(b);
  uint32_t layers = 0;
  for (const ColliderState* s : b.solids) layers |= 1u << s->layer;
  b.tag.layers = layers;
  b.tag.meets = MeetsOf(layers);
  b.tag.active = rb.detectCollisions() && n > 0;
  // A climbing chibi's bones (kinematic, colliders off) wait outside; a collider or turning dynamic
  // rebuilds the body and brings it in. Its joints are made once it is in.
  b.parked = rb.isKinematic() && !b.tag.active && b.triggers.empty() && !HoldsDynamic(b);
  if (!b.parked) {
    Enter(*b.body);
    b.inWorld = true;
    retryJoints = true;
  }
  b.added = true;
  b.seen.Take(rb.transform());
  for (ColliderState* t : b.triggers)
    t->object->setWorldTransform(b.body->getWorldTransform() * com.inverse() * t->local);
  // Its joints, taken out with it, are made again after the bodies with the new centre of mass.
}

bool PhysicsWorld::Impl::HoldsDynamic(const BodyState& b) const {
  for (const auto& j : joints) {
    const CharacterJoint& joint = *j->joint;
    const Rigidbody* own = joint.GetComponent<Rigidbody>();
    const Rigidbody* other = joint.connectedBody_.Get();
    if (own == b.rigidbody && other && !other->isKinematic()) return true;
    if (other == b.rigidbody && own && !own->isKinematic()) return true;
  }
  return false;
}

void PhysicsWorld::Impl::UnparkJoinedTo(const Rigidbody& rb) {
  for (const auto& j : joints) {
    CharacterJoint& joint = *j->joint;
    Rigidbody* own = joint.GetComponent<Rigidbody>();
    Rigidbody* other = joint.connectedBody_.Get();
    Rigidbody* partner = own == &rb ? other : (other == &rb ? own : nullptr);
    if (partner && partner->state_ && partner->state_->parked) TakeOut(*partner->state_);
  }
}

void PhysicsWorld::Impl::UnparkEnds(CharacterJoint& joint) {
  for (Rigidbody* rb : {joint.GetComponent<Rigidbody>(), joint.connectedBody_.Get()})
    if (rb && rb->state_ && rb->state_->parked) TakeOut(*rb->state_);
}

bool PhysicsWorld::Impl::BuildJoint(JointState& j) {
  j.resting = false;
  CharacterJoint& joint = *j.joint;
  Rigidbody* ownBody = joint.GetComponent<Rigidbody>();
  if (!ownBody) {
    if (!j.warned) {
      j.warned = true;
      LogError("CharacterJoint on \"" + joint.name() + "\" needs a Rigidbody on its object");
    }
    return false;
  }
  BodyState* own = ownBody->state_;
  BodyState* connected = nullptr;
  if (joint.connectedBody_.Id()) {
    Rigidbody* other = joint.connectedBody_.Get();
    if (!other) return false;  // destroyed: the joint holds nothing
    if (other == ownBody) {
      if (!j.warned) {
        j.warned = true;
        LogError("CharacterJoint on \"" + joint.name() + "\" is connected to its own body");
      }
      return false;
    }
    connected = other->state_;
    if (!connected || !(connected->inWorld || connected->parked)) return false;
  }
  if (!own || !(own->inWorld || own->parked)) return false;

  if (!joint.framesKnown_) {
    WorldPose ownPose = PoseOf(ownBody->transform());
    Vec3 x = joint.axis_.Normalized();
    if (x.SqrLength() == 0) x = {1, 0, 0};
    Vec3 y = (joint.swingAxis_ - x * Vec3::Dot(joint.swingAxis_, x)).Normalized();
    if (y.SqrLength() == 0) {
      // A swing axis along the twist axis: any axis across it.
      y = Vec3::Cross(x, std::fabs(x.y) < 0.9f ? Vec3::Up() : Vec3::Right()).Normalized();
    }
    Vec3 z = Vec3::Cross(x, y);
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btTransform frameInOwn(basis, ToBt(Vec3::Scale(ownPose.scale, joint.anchor_)));
    btTransform jointWorld = ownPose.ToBt() * frameInOwn;
    btTransform frameInConnected =
        connected ? PoseOf(connected->rigidbody->transform()).ToBt().inverse() * jointWorld : jointWorld;
    joint.ownFramePosition_ = FromBt(frameInOwn.getOrigin());
    joint.ownFrameRotation_ = FromBt(frameInOwn.getRotation());
    joint.connectedFramePosition_ = FromBt(frameInConnected.getOrigin());
    joint.connectedFrameRotation_ = FromBt(frameInConnected.getRotation());
    joint.framesKnown_ = true;
  }
  // The frames are known from the pose the bodies have now (a waiting chibi's rest pose); the joint
  // itself is made once both are in the world.
  j.resting = !own->inWorld || (connected && !connected->inWorld);
  if (j.resting) return false;
  btTransform frameInOwn = ToBt(joint.ownFramePosition_, joint.ownFrameRotation_);
  btTransform frameInConnected = ToBt(joint.connectedFramePosition_, joint.connectedFrameRotation_);
  btTransform frameA = own->centerOfMassInverse * frameInOwn;
  btTransform frameB = connected ? connected->centerOfMassInverse * frameInConnected : frameInConnected;
  btRigidBody& other = connected ? *connected->body : btTypedConstraint::getFixedBody();
  // Twist on the first axis; the second swing is the middle one and so stays within 90 degrees.
  j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*own->body, other, frameA, frameB, RO_XZY);
  ApplyLimits(j);
  world.addConstraint(j.constraint.get(), connected != nullptr);
  j.own = own;
  j.connected = connected;
  own->joints.push_back(&j);
  if (connected) connected->joints.push_back(&j);
  return true;
}

void PhysicsWorld::Impl::ApplyLimits(JointState& j) {
  const CharacterJoint& joint = *j.joint;
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  float low = std::clamp(std::min(joint.lowTwistLimit_, joint.highTwistLimit_), -180.0f, 180.0f);
  float high = std::clamp(std::max(joint.lowTwistLimit_, joint.highTwistLimit_), -180.0f, 180.0f);
  float swing1 = std::clamp(joint.swing1Limit_, 0.0f, 180.0f);
  float swing2 = std::clamp(joint.swing2Limit_, 0.0f, 90.0f);
  constexpr float d = math::kDeg2Rad;
  c.setAngularLowerLimit(btVector3(low * d, -swing1 * d, -swing2 * d));
  c.setAngularUpperLimit(btVector3(high * d, swing1 * d, swing2 * d));
  for (int axis = 0; axis < 3; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, kJointLinearErp, axis);
}

void PhysicsWorld::Impl::Teleport(BodyState& b) {
  b.poseStale = false;
  btTransform com = PoseOf(b.rigidbody->transform()).ToBt() * b.centerOfMass;
  b.body->setWorldTransform(com);
  b.body->setInterpolationWorldTransform(com);
  if (!b.rigidbody->isKinematic()) b.body->activate(true);
  // The step refreshes every bounding box itself; a query before it asks for them (SyncTransforms).
  if (b.inWorld) boundsStale = true;
}

void PhysicsWorld::Impl::ApplyTargets() {
  for (BodyState* b : targets) {
    b->targeted = false;
    if (b->poseStale) Teleport(*b);
    btTransform objectWorld = b->body->getWorldTransform() * b->centerOfMassInverse;
    if (b->hasTargetPosition) objectWorld.setOrigin(ToBt(b->targetPosition));
    if (b->hasTargetRotation) objectWorld.setRotation(ToBt(b->targetRotation.Normalized()));
    b->hasTargetPosition = b->hasTargetRotation = false;
    btTransform com = objectWorld * b->centerOfMass;
    b->body->setWorldTransform(com);
    if (b->rigidbody->isKinematic()) {
      // The step sweeps from the last pose to this one and gives the body that velocity.
      b->movedByTarget = true;
    } else {
      b->body->setInterpolationWorldTransform(com);
      b->body->activate(true);
    }
  }
  targets.clear();
}

void PhysicsWorld::Impl::MoveTriggers() {
  for (BodyState* b : triggerBodies) {
    btTransform objectWorld = b->body->getWorldTransform() * b->centerOfMassInverse;
    for (ColliderState* t : b->triggers) t->object->setWorldTransform(objectWorld * t->local);
  }
}

// ---- after a step ----

void PhysicsWorld::Impl::Project(BodyState& b) {
  for (JointState* j : b.joints) {
    if (j->own != &b || !j->joint->enableProjection_) continue;
    btGeneric6DofSpring2Constraint& c = *j->constraint;
    btTransform ownWorld = b.body->getWorldTransform();
    btVector3 ownAnchor = ownWorld * c.getFrameOffsetA().getOrigin();
    btVector3 otherAnchor = j->connected ? j->connected->body->getWorldTransform() * c.getFrameOffsetB().getOrigin()
                                         : c.getFrameOffsetB().getOrigin();
    btVector3 error = otherAnchor - ownAnchor;
    if (error.length() <= j->joint->projectionDistance_) continue;
    ownWorld.setOrigin(ownWorld.getOrigin() + error);
    b.body->setWorldTransform(ownWorld);
    b.body->setInterpolationWorldTransform(ownWorld);
  }
}

void PhysicsWorld::Impl::WriteBack() {
  for (BodyState* b : writeOrder) {
    if (!b->inWorld && !b->parked) continue;
    if (!b->tag.dynamic) {
      // Kinematic bodies follow their transform; only a target moves the transform.
      if (!b->movedByTarget) continue;
      b->movedByTarget = false;
    } else {
      if (!b->joints.empty()) Project(*b);
      // Awake bodies moved; a sleeping one is put back if a parent's write moved it (that told it).
      if (!b->activeBeforeStep && !b->body->isActive() && !b->note.queued) continue;
    }
    Transform& t = b->rigidbody->transform();
    btTransform objectWorld = b->body->getWorldTransform() * b->centerOfMassInverse;
    // The body's own move is not news for the next look: its stamps are taken here.
    moves.writing = b;
    SetWorldPose(t, FromBt(objectWorld.getOrigin()), FromBt(objectWorld.getRotation()));
    for (ColliderState* c : b->solids) c->seen.Take(c->collider->transform());
    for (ColliderState* c : b->triggers) c->seen.Take(c->collider->transform());
    moves.writing = nullptr;
    b->seen.Take(t);
  }
}

}  // namespace engine
