/*
 * Builds and applies the matrices used for drawing. Points are column vectors, so in a product the
 * right-hand matrix acts first. Each builder starts from the identity and writes just the cells
 * that differ. Both projections send the near plane to depth -1 and the far plane to +1, with view
 * z growing forward.
 */
#include "engine/render/matrix.h"

#include <cmath>

namespace engine::gfx {

Mat4 Mat4::Translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::Scale(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::Rotation(Quat q) {
  // The columns of a rotation matrix are the images of the three axes.
  Vec3 x = q * Vec3::Right(), y = q * Vec3::Up(), z = q * Vec3::Forward();
  Mat4 r;
  r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
  r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
  r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
  return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  // Same result as Translation * Rotation * Scale without the two products; scale acts along the
  // object's own axes.
  Vec3 x = q * Vec3::Right() * s.x, y = q * Vec3::Up() * s.y, z = q * Vec3::Forward() * s.z;
  Mat4 r;
  r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
  r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
  r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
  r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
  // The inverse of a rotation and a translation: transposed rotation, rotated negated offset.
  Vec3 x = rotation * Vec3::Right(), y = rotation * Vec3::Up(), z = rotation * Vec3::Forward();
  Mat4 r;
  r.at(0, 0) = x.x; r.at(0, 1) = x.y; r.at(0, 2) = x.z;
  r.at(1, 0) = y.x; r.at(1, 1) = y.y; r.at(1, 2) = y.z;
  r.at(2, 0) = z.x; r.at(2, 1) = z.y; r.at(2, 2) = z.z;
  // Dotting with each camera axis makes the camera's own position land on the view origin.
  r.at(0, 3) = -Vec3::Dot(x, position);
  r.at(1, 3) = -Vec3::Dot(y, position);
  r.at(2, 3) = -Vec3::Dot(z, position);
  return r;
}

Mat4 Mat4::Perspective(float fovDegrees, float aspect, float n, float f) {
  // A 90 degree field gives t = 1, so at depth 1 the visible half height is 1.
  float t = 1.0f / std::tan(fovDegrees * math::kDeg2Rad * 0.5f);
  Mat4 r;
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // With n = 1 and f = 3 these two cells are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3
  // / 3 = 1.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  // Makes w the view depth for the divide; the identity's 1 in the corner must be cleared as well.
  r.at(3, 2) = 1.0f;
  r.at(3, 3) = 0.0f;
  return r;
}

Mat4 Mat4::Orthographic(float halfHeight, float aspect, float n, float f) {
  Mat4 r;
  r.at(0, 0) = 1.0f / (halfHeight * aspect);
  r.at(1, 1) = 1.0f / halfHeight;
  r.at(2, 2) = 2.0f / (f - n);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::Pixels(float width, float height) {
  Mat4 r;
  r.at(0, 0) = 2.0f / width;
  r.at(1, 1) = 2.0f / height;
  r.at(0, 3) = -1.0f;
  r.at(1, 3) = -1.0f;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Ignores the bottom row, so it suits affine matrices; a projection needs Project.
Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Vec3 Mat4::Project(Vec3 p) const {
  Vec3 v = TransformPoint(p);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // A point with w near zero has no finite image and is returned undivided.
  return std::fabs(w) > 1e-12f ? v / w : v;
}

}  // namespace engine::gfx
