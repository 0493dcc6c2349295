/*
 * Holds the longer colour and quaternion routines: parsing hex colours, building rotations from
 * angles or directions, blending them and reading angles back. Rotations are built as unit
 * quaternions, in which q and -q mean the same turn; Slerp and Angle both allow for that. Euler
 * and EulerAngles must keep the same axis order to undo each other.
 */
#include <cstdio>
#include <cstring>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

Color Color::FromHex(const char* hex) {
  if (!hex || hex[0] != '#') return White();
  size_t n = std::strlen(hex + 1);
  // Alpha stays 255 when only six digits are given: "#FF8000" becomes 255, 128, 0, 255, or about
  // (1, 0.5, 0, 1).
  unsigned v[4] = {255, 255, 255, 255};
  if (n != 6 && n != 8) return White();
  for (size_t i = 0; i < n / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char c = hex[1 + i * 2 + k];
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return White();
      byte = byte * 16 + static_cast<unsigned>(d);
    }
    v[i] = byte;
  }
  return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.Normalized();
  float half = degrees * math::kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
  // The rightmost factor acts first: roll about Z, then pitch about X, then yaw about Y.
  return AngleAxis(d.y, Vec3::Up()) * AngleAxis(d.x, Vec3::Right()) * AngleAxis(d.z, Vec3::Forward());
}


Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 f = from.Normalized(), t = to.Normalized();
  float d = Vec3::Dot(f, t);
  if (d > 0.999999f) return Identity();
  if (d < -0.999999f) {
    // Opposite vectors have a zero cross product, so some perpendicular axis is picked; Up steps
    // in when f lies along X.
    Vec3 axis = Vec3::Cross(Vec3::Right(), f);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), f);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(f, t);
  // Adding 1 to the cosine halves the angle without trigonometry. From X to Y this is (0, 0, 1,
  // 1), normalized to 90 degrees about Z.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-9f) return Identity();
  Vec3 r = Vec3::Cross(up, f).Normalized();
  // With up parallel to forward there is no sideways axis, so the shortest turn is used and roll
  // is left to it.
  if (r.SqrLength() < 1e-9f) return FromToRotation(Vec3::Forward(), f);
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  // Each branch divides by four times a component known to be large, which avoids dividing by
  // nearly zero. A half turn about Y has trace -1 and takes the m11 branch, where s is 4 and y is
  // 1.
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = math::Clamp01(t);
  float d = Dot(a, b);
  // Negating b keeps the rotation but takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // For nearly equal rotations sin(theta) gets too small to divide by, so a normalized straight
  // blend stands in.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * math::kRad2Deg;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): y * x * z order.
  float sinx = 2 * (w * x - y * z);
  // Rounding can push the value just past 1, where asin would give NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  if (std::fabs(sinx) < 0.9999f) {
    ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
    ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
  } else {
    // Looking straight up or down, yaw and roll turn about the same line; roll is set to 0 and yaw
    // carries both.
    ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
    ez = 0;
  }
  auto wrap = [](float deg) { deg = std::fmod(deg, 360.0f); return deg < 0 ? deg + 360.0f : deg; };
  return {wrap(ex * math::kRad2Deg), wrap(ey * math::kRad2Deg), wrap(ez * math::kRad2Deg)};
}

}  // namespace engine
