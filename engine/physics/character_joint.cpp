/*
 * Keeps a joint's settings and tells the physics world when they change. Enabling registers the
 * joint with the world's PhysicsWorld, if it has one; while physics_ is null the setters only
 * store their values. Changes to the body, axes or anchor go through FrameChanged and discard the
 * stored frames, while limit changes go through LimitsChanged and keep the rest pose.
 */
#include "engine/physics/character_joint.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

CharacterJoint::~CharacterJoint() {
  // Leave the physics world before the entry owned here is deleted.
  if (physics_) physics_->Remove(*this);
  delete kept_;
}

void CharacterJoint::OnEnable() {
  if (auto* physics = gameObject().world().GetSystem<PhysicsWorld>()) physics->Add(*this);
}

void CharacterJoint::OnDisable() {
  if (physics_) physics_->Remove(*this, true);
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  FrameChanged();
}

void CharacterJoint::SetAxis(Vec3 axis) {
  axis_ = axis;
  FrameChanged();
}

void CharacterJoint::SetSwingAxis(Vec3 axis) {
  swingAxis_ = axis;
  FrameChanged();
}

void CharacterJoint::SetAnchor(Vec3 anchor) {
  anchor_ = anchor;
  FrameChanged();
}

void CharacterJoint::SetLowTwistLimit(float degrees) {
  // NaN and infinity are dropped and the former limit stays; the other limit setters do the same.
  if (!std::isfinite(degrees)) return;
  lowTwistLimit_ = degrees;
  LimitsChanged();
}

void CharacterJoint::SetHighTwistLimit(float degrees) {
  if (!std::isfinite(degrees)) return;
  highTwistLimit_ = degrees;
  LimitsChanged();
}

void CharacterJoint::SetSwing1Limit(float degrees) {
  if (!std::isfinite(degrees)) return;
  swing1Limit_ = degrees;
  LimitsChanged();
}

void CharacterJoint::SetSwing2Limit(float degrees) {
  if (!std::isfinite(degrees)) return;
  swing2Limit_ = degrees;
  LimitsChanged();
}

void CharacterJoint::SetProjectionDistance(float distance) {
  // Negative distances are ignored too, and the physics world is not notified of a change.
  if (std::isfinite(distance) && distance >= 0) projectionDistance_ = distance;
}

bool CharacterJoint::inWorld() const { return state_ && (state_->constraint || state_->resting); }

// The joint is made again from the bodies' present poses.
void CharacterJoint::FrameChanged() {
  // Must be cleared before the notification, so that the old frames no longer count as known when
  // Changed runs.
  framesKnown_ = false;
  if (physics_) physics_->Changed(*this, true);
}

void CharacterJoint::LimitsChanged() {
  if (physics_) physics_->Changed(*this, false);
}

}  // namespace engine
