#pragma once
// A recorded physics load: every body and static collider that took part in a stretch of play, and
// what the game did to them before each physics step (bodies coming and going, kinematic bones
// teleported by their animation, traps moved towards targets, chibis turning ragdoll and back,
// velocities changed by hits). Replayed through the engine and through the physics library alone.
#include <cstdint>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/physics/collider.h"

namespace bench {

// One collider, its object's scale worked into the geometry, centred on its pose.
struct LoadShape {
  engine::ColliderGeometry geometry;
  engine::Vec3 position;  // in the body's object frame; a static collider's: in the world
  engine::Quat rotation;
  int layer = 0;
  bool trigger = false;
};

// A character joint held by the body that lists it, in that body's object frame (scale worked in).
struct LoadJoint {
  uint32_t connected = 0;  // the other body
  engine::Vec3 axis, swingAxis, anchor;
  float lowTwist = 0, highTwist = 0, swing1 = 0, swing2 = 0;
  bool projection = false;
  float projectionDistance = 0.1f;
};

struct LoadBody {
  bool rigid = true;  // false: one static collider, its shape's pose in the world
  float mass = 1, drag = 0, angularDrag = 0.05f;
  bool useGravity = true;
  // Sets of colliders the body had over the stretch (a chibi's bones have none while they climb).
  std::vector<std::vector<LoadShape>> variants;
  std::vector<LoadJoint> joints;
};

struct LoadEvent {
  enum class Op : uint8_t {
    Enter,      // joins the world with `variant` and `kinematic`, at the pose, moving at the velocity
    Leave,      // leaves the world
    Teleport,   // its object put at the pose
    Target,     // a kinematic body sent to the pose through the step
    Kinematic,  // `kinematic` switched; a body turning dynamic starts at the velocity
    Velocity,   // velocity and angular velocity set
    Shapes,     // its colliders became `variant`
  };
  uint32_t body = 0;
  Op op = Op::Teleport;
  bool kinematic = false;
  uint16_t variant = 0;
  engine::Vec3 position;
  engine::Quat rotation;
  engine::Vec3 velocity;
  engine::Vec3 angularVelocity;
};

struct PhysicsLoad {
  float step = 0.02f;
  uint32_t ignored[32] = {};  // bit b of row a: layers a and b do not meet
  std::vector<LoadBody> bodies;
  std::vector<LoadEvent> events;
  // Events before step i: [stepStart[i], stepStart[i + 1]).
  std::vector<size_t> stepStart;
  size_t steps() const { return stepStart.empty() ? 0 : stepStart.size() - 1; }
};

}  // namespace bench
