/*
 * Holds the settings and motion of one simulated body and passes them on to Bullet. physics_ is
 * set while the component is registered and state_ while its body is in the world, and these two
 * pointers decide what a call does. Settings are stored in the component first, so they can be
 * given before there is a body. Velocities and forces go straight to the Bullet body and wake it,
 * while MovePosition and MoveRotation leave a target for the next step. With no body in the world,
 * velocities wait in pending fields, moves change the transform and forces are dropped.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// One NaN or infinite component is enough to refuse the vector; passed on, it would spread to the
// velocities and poses computed from it.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The settings below refuse values no body can have, with a line in the log.
bool Accept(const Rigidbody& rb, const char* what, float value, bool ok) {
  if (ok) return true;
  LogError("Rigidbody on \"" + rb.name() + "\": " + what + " " + std::to_string(value) + " refused");
  return false;
}

}  // namespace

Rigidbody::~Rigidbody() {
  // The body is taken out before its entry is deleted, so the removal can still reach that entry.
  if (physics_) physics_->Remove(*this);
  delete kept_;
}

void Rigidbody::OnEnable() {
  if (auto* physics = gameObject().world().GetSystem<PhysicsWorld>()) physics->Add(*this);
}

void Rigidbody::OnDisable() {
  if (physics_) physics_->Remove(*this, true);
}

// ---- settings ----

void Rigidbody::SetMass(float mass) {
  // Infinity passes the > 0 test, so finiteness is checked as well. Zero is refused because Bullet
  // takes a mass of 0 to mean a body that does not move.
  if (!Accept(*this, "mass", mass, std::isfinite(mass) && mass > 0)) return;
  mass_ = mass;
  if (state_ && !isKinematic_) {
    // Inertia grows in proportion to mass, so the value for mass 1 is enough: 0.4 on an axis
    // becomes 0.8 at mass 2. A kinematic body only has the number stored.
    state_->body->setMassProps(mass, state_->unitInertia * mass);
    // setMassProps changes the local inertia only; the world tensor is derived from it here.
    state_->body->updateInertiaTensor();
  }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (physics_) physics_->MassChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::SetDrag(float drag) {
  if (!Accept(*this, "drag", drag, std::isfinite(drag) && drag >= 0)) return;
  drag_ = drag;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!Accept(*this, "angular drag", drag, std::isfinite(drag) && drag >= 0)) return;
  angularDrag_ = drag;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  if (physics_) physics_->SettingsChanged(*this);
}

void Rigidbody::SetDetectCollisions(bool detect) {
  if (detectCollisions_ == detect) return;
  detectCollisions_ = detect;
  if (physics_) physics_->FilterChanged(*this);
}

// ---- motion ----

Vec3 Rigidbody::velocity() const { return state_ ? FromBt(state_->body->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(Vec3 v) {
  if (!Finite(v)) return;
  if (!state_) {
    pendingVelocity_ = v;
    return;
  }
  if (isKinematic_) return;
  state_->body->setLinearVelocity(ToBt(v));
  // Bullet does not move a sleeping body, so the new velocity would do nothing until something
  // else woke it.
  state_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return state_ ? FromBt(state_->body->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  if (!Finite(v)) return;
  if (!state_) {
    pendingAngularVelocity_ = v;
    return;
  }
  if (isKinematic_) return;
  state_->body->setAngularVelocity(ToBt(v));
  state_->body->activate(true);
}

Vec3 Rigidbody::position() const {
  if (!state_) return transform().position();
  // The library pose sits at the centre of mass; the inverse offset on its right leads back to the
  // object's own origin.
  return FromBt((state_->LibraryPose(transform()) * state_->centerOfMassInverse).getOrigin());
}

Quat Rigidbody::rotation() const {
  if (!state_) return transform().rotation();
  return FromBt((state_->LibraryPose(transform()) * state_->centerOfMassInverse).getRotation());
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (!state_) return transform().position();
  return FromBt(state_->LibraryPose(transform()).getOrigin());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!state_ || isKinematic_ || !Finite(force)) return;
  btRigidBody& body = *state_->body;
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(ToBt(force)); break;
    // Bullet divides by the mass again: 3 asked of a mass of 2 becomes force 6, and 6 / 2 is 3.
    case ForceMode::Acceleration: body.applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: body.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // Unlike the apply calls, setting the velocity skips the axis factors, so they are
      // multiplied in here; a factor of 0 leaves its axis unchanged.
      body.setLinearVelocity(body.getLinearVelocity() + ToBt(force) * body.getLinearFactor());
      break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!state_ || isKinematic_ || !Finite(torque)) return;
  btRigidBody& body = *state_->body;
  switch (mode) {
    case ForceMode::Force: body.applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration: {
      // Torque that gives this angular acceleration: the world inertia tensor times it.
      const btMatrix3x3& r = body.getWorldTransform().getBasis();
      // scaled multiplies the columns of the rotation, which gives R * diag(I), and the transpose
      // completes the change of axes. With 0.8 on all three axes the rotation cancels out, and an
      // angular acceleration of 5 needs a torque of 4.
      btMatrix3x3 inertia = r.scaled(state_->unitInertia * mass_) * r.transpose();
      body.applyTorque(inertia * ToBt(torque));
      break;
    }
    case ForceMode::Impulse: body.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque) * body.getAngularFactor());
      break;
  }
  body.activate(true);
}

void Rigidbody::MovePosition(Vec3 position) {
  if (!Finite(position)) return;
  if (!state_) {
    transform().SetPosition(position);
    return;
  }
  // A second call before the step replaces the first target. physics_ is used untested below, so
  // state_ may be set only while physics_ is.
  state_->targetPosition = position;
  state_->hasTargetPosition = true;
  physics_->Targeted(*state_);
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (!state_) {
    transform().SetRotation(rotation);
    return;
  }
  state_->targetRotation = rotation;
  state_->hasTargetRotation = true;
  physics_->Targeted(*state_);
}

// ---- sleeping ----

void Rigidbody::Sleep() {
  if (!state_ || isKinematic_) return;
  btRigidBody& body = *state_->body;
  // Without this the body would carry on at its old speed once woken.
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  // true forces the change; otherwise Bullet leaves kinematic bodies as they are.
  if (state_) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace engine
