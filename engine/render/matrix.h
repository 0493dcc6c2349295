#pragma once
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine::gfx {

// 4x4 matrix for drawing, column-major as GL reads it: m[column * 4 + row].
// View space is the engine's own: x right, y up, z forward (left-handed).
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }

  static Mat4 Identity() { return {}; }
  static Mat4 Translation(Vec3 t);
  static Mat4 Scale(Vec3 s);
  static Mat4 Rotation(Quat q);
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  // World to view for a camera standing at `position` turned by `rotation`.
  static Mat4 View(Vec3 position, Quat rotation);
  static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
  // `halfHeight` is the orthographic size: half the visible height in world units.
  static Mat4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
  // Screen pixels (origin bottom-left) to clip space.
  static Mat4 Pixels(float width, float height);

  Mat4 operator*(const Mat4& o) const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const;
  // Point through the full matrix with the perspective divide.
  Vec3 Project(Vec3 p) const;
};

}  // namespace engine::gfx
