#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

class PhysicsWorld;
struct BodyState;

// How AddForce and AddTorque treat their vector.
enum class ForceMode {
  Force,           // mass * distance / time^2, spread over the next step
  Acceleration,    // distance / time^2, spread over the next step, whatever the mass
  Impulse,         // mass * distance / time, at once: velocity changes by impulse / mass
  VelocityChange,  // distance / time, at once: velocity changes by exactly the vector
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(bits)) != 0;
}

// A simulated body. Colliders on its object and below it (down to the next body) give it its shape.
// Dynamic bodies write their pose to the transform after each physics step; moving the transform
// moves the body. Kinematic bodies follow their transform, or MovePosition/MoveRotation targets,
// and push dynamic bodies out of their way.
class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  // settings
  float mass() const { return mass_; }
  void SetMass(float mass);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Linear drag: velocity loses drag * step of itself per step.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  // Off: the body's colliders meet nothing (no contacts, no triggers, no ray hits).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);

  // motion (world axes; angular velocity in radians per second)
  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);
  // The pose of the body's object as the simulation has it.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;

  // Ignored on kinematic bodies and on bodies not in the world (inactive or disabled).
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Reached during the next physics step: a kinematic body sweeps there and pushes what is in the way;
  // a dynamic body is placed there.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  // sleeping
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  PhysicsWorld* physics_ = nullptr;  // set while registered
  BodyState* state_ = nullptr;       // null while the body is out of the world
  // Owned: its entry, kept while the component is switched off so that switching it on again (a
  // pooled chibi coming back) takes no heap block.
  BodyState* kept_ = nullptr;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  // Given while the body was out of the world; the body starts with them.
  Vec3 pendingVelocity_;
  Vec3 pendingAngularVelocity_;
};

}  // namespace engine
