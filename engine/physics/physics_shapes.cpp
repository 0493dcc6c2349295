/*
 * Turns a collider's geometry and its object's scale into a Bullet shape and a volume, and holds
 * the comparisons that let an unchanged collider skip its rebuild. ProblemWith comes first:
 * BuildShape and Volume rely on its checks and repeat none. All three scale sizes by the same
 * rules, so they must change together. DampingFor stands apart and converts drag for the bodies.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/physics/physics_impl.h"

namespace engine::physics_detail {
namespace {

// Mirroring does not change a size: a scale of -2 counts as 2.
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(Vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }

std::string Text(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}
std::string Text(Vec3 v) { return "(" + Text(v.x) + ", " + Text(v.y) + ", " + Text(v.z) + ")"; }

// Capsule radius scale: the larger of the two axes across the capsule.
float AcrossScale(Vec3 scale, int direction) {
  switch (direction) {
    case 0: return std::max(scale.y, scale.z);
    case 2: return std::max(scale.x, scale.y);
    default: return std::max(scale.x, scale.z);
  }
}
float AlongScale(Vec3 scale, int direction) { return direction == 0 ? scale.x : direction == 2 ? scale.z : scale.y; }

}  // namespace

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns an empty string when the shape can be built, otherwise the text that Refuse logs.
std::string ProblemWith(const ColliderGeometry& g, Vec3 scale) {
  using Kind = ColliderGeometry::Kind;
  if (!Finite(g.center)) return "center " + Text(g.center) + " is not a number";
  if (!Finite(scale)) return "the object's scale " + Text(scale) + " is not a number";
  Vec3 s = Abs(scale);
  switch (g.kind) {
    case Kind::Box:
      // Finite is needed as well: std::min can pass over a NaN in y or z and return a good x.
      if (!Finite(g.size) || !(MinOf(g.size) > 0)) return "size " + Text(g.size) + " must be above zero on every axis";
      if (!(MinOf(Vec3::Scale(g.size, s)) > 0)) return "the object's scale " + Text(scale) + " flattens it";
      return {};
    case Kind::Sphere:
      if (!std::isfinite(g.radius) || !(g.radius > 0)) return "radius " + Text(g.radius) + " must be above zero";
      // The largest axis sets the radius, so a scale of (1, 0, 0) is accepted and only all zeros
      // flatten a sphere.
      if (!(g.radius * MaxOf(s) > 0)) return "the object's scale " + Text(scale) + " flattens it";
      return {};
    case Kind::Capsule:
      if (!std::isfinite(g.radius) || !(g.radius > 0)) return "radius " + Text(g.radius) + " must be above zero";
      if (!std::isfinite(g.height) || g.height < 0) return "height " + Text(g.height) + " must not be negative";
      if (g.direction < 0 || g.direction > 2) return "direction " + std::to_string(g.direction) + " must be 0, 1 or 2";
      if (!(g.radius * AcrossScale(s, g.direction) > 0)) return "the object's scale " + Text(scale) + " flattens it";
      return {};
  }
  return "unknown shape";
}

// The centre is not part of the shape; ProcessCollider puts it into the collider's local pose.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderGeometry& g, Vec3 scale) {
  using Kind = ColliderGeometry::Kind;
  Vec3 s = Abs(scale);
  switch (g.kind) {
    case Kind::Box:
      return std::make_unique<btBoxShape>(ToBt(Vec3::Scale(g.size, s) * 0.5f));
    case Kind::Sphere:
      return std::make_unique<btSphereShape>(g.radius * MaxOf(s));
    case Kind::Capsule: {
      float radius = g.radius * AcrossScale(s, g.direction);
      // Height includes both caps. Radius 0.5 and height 2 leave a cylinder of 1; at scale (2, 1,
      // 2) along y the radius is 1, nothing is left, and a sphere is built.
      float cylinder = g.height * AlongScale(s, g.direction) - 2 * radius;
      if (cylinder <= 0) return std::make_unique<btSphereShape>(radius);
      if (g.direction == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
      if (g.direction == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
  }
  return std::make_unique<btSphereShape>(0.5f);
}

// RebuildBody shares a body's mass among its solids by these volumes, so only their ratios matter.
float Volume(const ColliderGeometry& g, Vec3 scale) {
  using Kind = ColliderGeometry::Kind;
  constexpr float kPi = math::kPi;
  Vec3 s = Abs(scale);
  switch (g.kind) {
    case Kind::Box: {
      Vec3 size = Vec3::Scale(g.size, s);
      return size.x * size.y * size.z;
    }
    case Kind::Sphere: {
      float r = g.radius * MaxOf(s);
      return 4.0f / 3.0f * kPi * r * r * r;
    }
    case Kind::Capsule: {
      float r = g.radius * AcrossScale(s, g.direction);
      // Clamped to match the sphere BuildShape makes; a negative length would take volume away.
      float cylinder = std::max(0.0f, g.height * AlongScale(s, g.direction) - 2 * r);
      return kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
    }
  }
  return 0;
}

// Compares fields the kind does not use too, so a new size on a sphere also counts as a change.
bool SameGeometry(const ColliderGeometry& a, const ColliderGeometry& b) {
  return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
         a.height == b.height && a.direction == b.direction;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  constexpr float kEps = 1e-6f;
  // A quaternion and its negative are the same rotation, hence the absolute value. The dot product
  // is the cosine of half the angle between them, so the tolerance is about 0.16 degrees.
  return (a.getOrigin() - b.getOrigin()).length2() < kEps * kEps &&
         std::fabs(btFabs(a.getRotation().dot(b.getRotation())) - 1) < kEps;
}

// Bullet multiplies velocity by (1 - damping)^step, so this solves for the damping that keeps 1 -
// drag * step. Drag 1 at a step of 0.02 keeps 0.98, and 1 - 0.98^50 is about 0.636.
float DampingFor(float drag, float step) {
  if (drag <= 0 || step <= 0) return 0;
  float keep = 1 - drag * step;
  // Drag 60 at a step of 0.02 would keep -0.2; full damping stops the body instead of reversing
  // it.
  if (keep <= 0) return 1;
  return 1 - std::pow(keep, 1 / step);
}

}  // namespace engine::physics_detail
