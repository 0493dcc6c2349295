#pragma once
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

// 4x4 matrix, column-major as GL reads it: m[column * 4 + row].
// View space is the engine's own: x right, y up, z forward (left-handed); clip depth runs -1..1.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }

  static Mat4 Identity() { return {}; }
  static Mat4 Translation(Vec3 t);
  static Mat4 Scale(Vec3 s);
  static Mat4 Rotation(Quat q);
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  // World to view for a camera standing at `position` turned by `rotation` (looking along its +Z).
  static Mat4 View(Vec3 position, Quat rotation);
  // World to view for an eye looking at `target`.
  static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::Up());
  static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
  // `halfHeight` is the orthographic size: half the visible height in world units.
  static Mat4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
  static Mat4 OrthographicOffCenter(float left, float right, float bottom, float top, float nearPlane,
                                    float farPlane);

  Mat4 operator*(const Mat4& o) const;
  bool operator==(const Mat4&) const = default;
  Mat4 Transposed() const;
  // The identity when the matrix cannot be inverted.
  Mat4 Inverse() const;
  float Determinant() const;

  Vec4 Multiply(Vec4 v) const;
  // Point through the full matrix with the perspective divide.
  Vec3 MultiplyPoint(Vec3 p) const;
  // Point through the affine part only (no divide).
  Vec3 MultiplyPoint3x4(Vec3 p) const;
  Vec3 MultiplyVector(Vec3 d) const;
};

}  // namespace engine
