#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct JointState;

// Holds the rigidbody on its object to a connected body (or to its place in the world when none is
// given) at `anchor`, letting it turn within limits measured from the pose the two had when the joint
// was made: twist about `axis` between the low and high limits, swing about `swingAxis` within
// +-swing1Limit and about the third axis (axis x swingAxis) within +-swing2Limit, in degrees.
// The connected bodies do not collide with each other.
class CharacterJoint final : public Component {
 public:
  ~CharacterJoint() override;

  Rigidbody* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  // In the local space of the joint's object.
  Vec3 axis() const { return axis_; }
  void SetAxis(Vec3 axis);
  Vec3 swingAxis() const { return swingAxis_; }
  void SetSwingAxis(Vec3 axis);
  Vec3 anchor() const { return anchor_; }
  void SetAnchor(Vec3 anchor);

  float lowTwistLimit() const { return lowTwistLimit_; }
  void SetLowTwistLimit(float degrees);
  float highTwistLimit() const { return highTwistLimit_; }
  void SetHighTwistLimit(float degrees);
  float swing1Limit() const { return swing1Limit_; }
  void SetSwing1Limit(float degrees);
  // Up to 90 degrees.
  float swing2Limit() const { return swing2Limit_; }
  void SetSwing2Limit(float degrees);

  // Projection puts the body back at the anchor when the joint drifts further than projectionDistance.
  bool enableProjection() const { return enableProjection_; }
  void SetEnableProjection(bool enable) { enableProjection_ = enable; }
  float projectionDistance() const { return projectionDistance_; }
  void SetProjectionDistance(float distance);

  // True while the joint holds its bodies in the physics world.
  bool inWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void FrameChanged();
  void LimitsChanged();

  PhysicsWorld* physics_ = nullptr;
  JointState* state_ = nullptr;
  JointState* kept_ = nullptr;  // owned: its entry while switched off
  Ref<Rigidbody> connectedBody_;
  Vec3 axis_{1, 0, 0};
  Vec3 swingAxis_{0, 1, 0};
  Vec3 anchor_;
  float lowTwistLimit_ = -20;
  float highTwistLimit_ = 70;
  float swing1Limit_ = 40;
  float swing2Limit_ = 40;
  bool enableProjection_ = false;
  float projectionDistance_ = 0.1f;
  // The joint frame in this object's frame and in the connected body's (or the world's), fixed when
  // the joint is first made, so the rest pose survives the joint leaving and re-entering the world.
  bool framesKnown_ = false;
  Vec3 ownFramePosition_;
  Quat ownFrameRotation_;
  Vec3 connectedFramePosition_;
  Quat connectedFrameRotation_;
};

}  // namespace engine
