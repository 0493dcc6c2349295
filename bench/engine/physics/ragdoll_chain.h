#pragma once
// One ragdoll as the chibi's is built: eleven bones in a hierarchy, one collider each, ten joints
// with the chibi's limits. Both benchmark sides build from this table.
#include <array>

#include "engine/math/vec.h"

namespace bench {

struct BoneSpec {
  enum class Shape { Box, Sphere, Capsule };
  const char* name;
  int parent;             // index of the parent bone, -1 for the pelvis
  engine::Vec3 local;     // position below the parent (the pelvis: below the ragdoll's root)
  Shape shape;
  engine::Vec3 center;    // collider centre in the bone's space
  engine::Vec3 size;      // box
  float radius, height;   // sphere, capsule
  int direction;          // capsule axis
  float mass;
  // Joint to the parent (axes in the bone's space, which is unturned), degrees.
  engine::Vec3 axis, swingAxis;
  float low, high, swing;
};

constexpr float kMassScale = 20.0f / 14.5f;  // the chibi weighs 20 in the densities of its bones
constexpr engine::Vec3 kRight{1, 0, 0}, kUp{0, 1, 0}, kForward{0, 0, 1};
using S = BoneSpec::Shape;

inline const std::array<BoneSpec, 11>& Ragdoll() {
  static const std::array<BoneSpec, 11> bones{{
      {"Pelvis", -1, {0, 0, 0}, S::Box, {0, 0, 0}, {0.35f, 0.2f, 0.2f}, 0, 0, 1, 2.5f * kMassScale, {}, {}, 0, 0, 0},
      {"Left Hips", 0, {-0.1f, -0.1f, 0}, S::Capsule, {0, -0.225f, 0}, {}, 0.07f, 0.45f, 1, 1.5f * kMassScale, kRight, kForward, -20, 70, 30},
      {"Left Knee", 1, {0, -0.45f, 0}, S::Capsule, {0, -0.225f, 0}, {}, 0.06f, 0.45f, 1, 1.5f * kMassScale, kRight, kForward, -80, 0, 0},
      {"Right Hips", 0, {0.1f, -0.1f, 0}, S::Capsule, {0, -0.225f, 0}, {}, 0.07f, 0.45f, 1, 1.5f * kMassScale, kRight, kForward, -20, 70, 30},
      {"Right Knee", 3, {0, -0.45f, 0}, S::Capsule, {0, -0.225f, 0}, {}, 0.06f, 0.45f, 1, 1.5f * kMassScale, kRight, kForward, -80, 0, 0},
      {"Middle Spine", 0, {0, 0.15f, 0}, S::Box, {0, 0.15f, 0}, {0.33f, 0.3f, 0.2f}, 0, 0, 1, 2.5f * kMassScale, kRight, kForward, -20, 20, 10},
      {"Left Arm", 5, {-0.2f, 0.27f, 0}, S::Capsule, {-0.15f, 0, 0}, {}, 0.05f, 0.3f, 0, 1.0f * kMassScale, kUp, kForward, -70, 10, 50},
      {"Left Elbow", 6, {-0.3f, 0, 0}, S::Capsule, {-0.14f, 0, 0}, {}, 0.045f, 0.28f, 0, 1.0f * kMassScale, kForward, kUp, -90, 0, 0},
      {"Right Arm", 5, {0.2f, 0.27f, 0}, S::Capsule, {0.15f, 0, 0}, {}, 0.05f, 0.3f, 0, 1.0f * kMassScale, kUp, kForward, -70, 10, 50},
      {"Right Elbow", 8, {0.3f, 0, 0}, S::Capsule, {0.14f, 0, 0}, {}, 0.045f, 0.28f, 0, 1.0f * kMassScale, kForward, kUp, -90, 0, 0},
      {"Head", 5, {0, 0.32f, 0}, S::Sphere, {0, 0.12f, 0}, {}, 0.12f, 0, 1, 1.0f * kMassScale, kRight, kForward, -40, 25, 25},
  }};
  return bones;
}

// Where ragdoll i starts and how it is thrown: a loose pile over a 6 x 10 patch of floor.
struct Drop {
  engine::Vec3 position;
  engine::Vec3 kick;  // velocity change of the pelvis
};

inline Drop DropOf(int i) {
  // Past the first 60, further layers of the same patch, each higher up.
  const int layer = i / 60, j = i % 60;
  float x = static_cast<float>(j % 6) * 1.1f - 2.75f;
  float z = static_cast<float>(j / 6) * 1.1f - 5.0f;
  float y = 1.5f + static_cast<float>((i * 7) % 5) * 0.6f + static_cast<float>(layer) * 3.5f;
  float side = (i % 2 == 0) ? 1.0f : -1.0f;
  return {{x, y, z}, {side * 2.0f, 1.0f, static_cast<float>((i * 3) % 4) - 1.5f}};
}

constexpr int kRagdolls = 60;

}  // namespace bench
