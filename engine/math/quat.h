/*
 * Composes rotations and turns vectors with quaternions. A default value is the identity. Products
 * are not renormalised, so rounding drift over long chains stays until Normalized is called.
 */
#pragma once
#include <cmath>

#include "engine/math/vec.h"

namespace engine {

// Unit quaternion; Euler angles are in degrees, applied z, then x, then y (as a level designer expects).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  static Quat Euler(Vec3 degrees);
  static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static Quat FromToRotation(Vec3 from, Vec3 to);
  static Quat Slerp(Quat a, Quat b, float t);
  static float Angle(Quat a, Quat b);
  static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

  Quat operator*(Quat o) const;
  Vec3 operator*(Vec3 v) const;
  // The conjugate, which equals the inverse only at unit length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  Vec3 EulerAngles() const;
};

// Inline: every pose read and written goes through these.
inline Quat Quat::operator*(Quat o) const {
  // a * b turns by b first and then by a, so a parent's rotation goes on the left.
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Vec3 Quat::operator*(Vec3 v) const {
  Vec3 q{x, y, z};
  // For a unit quaternion this equals q * v * inverse(q), with two cross products in place of two
  // full products.
  Vec3 t = Vec3::Cross(q, v) * 2.0f;
  return v + t * w + Vec3::Cross(q, t);
}

inline Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  // Dividing by a length this close to zero would give huge values or NaN.
  if (l < 1e-9f) return Identity();
  return {x / l, y / l, z / l, w / l};
}

}  // namespace engine
