/*
 * Builds and applies the 4x4 transforms that take points from object to world, to view and to clip
 * space. Vectors are columns, so in a product the right-hand matrix acts first, and a full chain
 * reads projection * view * model. The builders start from the identity that a default Mat4 holds
 * and write only the entries that differ. Inverse and Determinant share one cofactor routine.
 */
#include "engine/math/mat4.h"

#include <cmath>

namespace engine {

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

Mat4 Mat4::Rotation(Quat q) { return TRS({}, q, Vec3::One()); }

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  // Each column is where a unit axis ends up: rotated, then stretched by its own scale. The result
  // equals Translation * Rotation * Scale, so a point is scaled first and moved last.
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
  // The camera's axes go into the rows here, where TRS puts them into columns; that is the
  // transposition. For an unturned camera at (0, 0, -10) the last column is (0, 0, 10), so the
  // world origin lies 10 units ahead.
  Mat4 r;
  r.at(0, 0) = x.x; r.at(0, 1) = x.y; r.at(0, 2) = x.z;
  r.at(1, 0) = y.x; r.at(1, 1) = y.y; r.at(1, 2) = y.z;
  r.at(2, 0) = z.x; r.at(2, 1) = z.y; r.at(2, 2) = z.z;
  r.at(0, 3) = -Vec3::Dot(x, position);
  r.at(1, 3) = -Vec3::Dot(y, position);
  r.at(2, 3) = -Vec3::Dot(z, position);
  return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) { return View(eye, Quat::LookRotation(target - eye, up)); }

Mat4 Mat4::Perspective(float fovDegrees, float aspect, float n, float f) {
  // The cotangent of half the vertical angle: 90 degrees gives 1, so at depth 1 the view reaches
  // from -1 to 1 in height.
  float t = 1.0f / std::tan(fovDegrees * math::kDeg2Rad * 0.5f);
  Mat4 r;
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  // These two terms map the near plane to -1 and the far plane to 1 after the divide. With n = 1
  // and f = 3 they are 2 and -3: depth 1 gives (2 - 3) / 1 = -1, depth 3 gives (6 - 3) / 3 = 1.
  // The planes must differ.
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2.0f * f * n / (f - n);
  // Copies view z into w with a positive sign, since forward is +Z here; a view space looking
  // along -Z would need -1.
  r.at(3, 2) = 1.0f;
  r.at(3, 3) = 0.0f;
  return r;
}

Mat4 Mat4::Orthographic(float halfHeight, float aspect, float n, float f) {
  float halfWidth = halfHeight * aspect;
  return OrthographicOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, n, f);
}

Mat4 Mat4::OrthographicOffCenter(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  // Each axis is scaled to a length of 2 and then shifted to centre on zero. For l = 0 and r =
  // 800, x becomes x / 400 - 1, so 0 goes to -1 and 800 to 1. Opposite edges must not coincide, or
  // this divides by zero.
  o.at(0, 0) = 2.0f / (r - l);
  o.at(1, 1) = 2.0f / (t - b);
  o.at(2, 2) = 2.0f / (f - n);
  o.at(0, 3) = -(r + l) / (r - l);
  o.at(1, 3) = -(t + b) / (t - b);
  o.at(2, 3) = -(f + n) / (f - n);
  return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  // The product gathers in a separate matrix, so assigning it back to either operand is fine.
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

Mat4 Mat4::Transposed() const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r.at(row, c) = at(c, row);
  return r;
}

namespace {

// Cofactors of the 4x4 matrix (the adjugate before transposition), shared by the inverse and the
// determinant.
void Adjugate(const float* a, float* inv) {
  // The first four results, inv[0], inv[4], inv[8] and inv[12], are the cofactors of a[0] to a[3].
  // They are stored already transposed, so dividing by the determinant is all that remains for the
  // inverse. The two arrays must not overlap, because inputs are still read after the first
  // outputs are written.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}

}  // namespace

float Mat4::Determinant() const {
  float inv[16];
  Adjugate(m, inv);
  // Expands along the first stored column. For Scale(2, 3, 4) only the first term counts: 2 * 12 =
  // 24.
  return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

Mat4 Mat4::Inverse() const {
  Mat4 r;
  Adjugate(m, r.m);
  float det = m[0] * r.m[0] + m[1] * r.m[4] + m[2] * r.m[8] + m[3] * r.m[12];
  // Catches NaN and infinity as well as near-zero values. The limit is absolute, so very small
  // scales count as singular: a uniform scale of 1e-11 has determinant 1e-33 and yields the
  // identity.
  if (!std::isfinite(det) || std::fabs(det) < 1e-30f) return Identity();
  float s = 1.0f / det;
  for (float& v : r.m) v *= s;
  return r;
}

Vec4 Mat4::Multiply(Vec4 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
          at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  Vec4 v = Multiply({p.x, p.y, p.z, 1});
  // A w of almost zero, as for a point level with a perspective camera, is replaced by 1 to avoid
  // dividing by it.
  float w = std::fabs(v.w) > 1e-12f ? v.w : 1.0f;
  return {v.x / w, v.y / w, v.z / w};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
  // Ignores the bottom row, so it agrees with MultiplyPoint only while that row is 0, 0, 0, 1; use
  // the other for projections.
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::MultiplyVector(Vec3 d) const {
  // Leaves out the translation, as a direction has no place. Scale still changes the length, so a
  // unit vector may need normalizing again.
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

}  // namespace engine
