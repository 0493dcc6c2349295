#pragma once
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

// The shape a collider describes, in its object's local space (before the object's scale).
struct ColliderGeometry {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 center;
  Vec3 size{1, 1, 1};  // box
  float radius = 0.5f;  // sphere, capsule
  float height = 2;     // capsule, end to end
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
};

// A shape in the physics world. It moves with the rigidbody on its object or the nearest parent;
// without one it is static. A trigger meets other colliders without pushing them and reports
// OnTriggerEnter once when an overlap begins. The collider takes part while it is enabled and its
// object active; a degenerate shape is refused with a log line.
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);

  // The body this collider moves with, null when static or out of the world.
  Rigidbody* attachedRigidbody() const;
  // True while the shape is in the physics world (enabled, active, not refused).
  bool inWorld() const;

  virtual ColliderGeometry geometry() const = 0;
  virtual std::string_view typeName() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  // Size, radius, height or direction changed: rebuilt before the next step or query.
  void GeometryChanged();

 private:
  friend class PhysicsWorld;

  PhysicsWorld* physics_ = nullptr;
  ColliderState* state_ = nullptr;
  ColliderState* kept_ = nullptr;  // owned: its entry while switched off
  bool isTrigger_ = false;
  Vec3 center_;
};

}  // namespace engine
