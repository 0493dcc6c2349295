#pragma once
// Small helpers shared by the tween manager's files; not part of the tween interface.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine::tween_detail {

// Clock sums of float frame times land a hair short of whole values; this much counts as arrived.
constexpr double kEpsilon = 1e-5;

inline float Mix(float a, float b, float e) { return e == 1 ? b : e == 0 ? a : a + (b - a) * e; }

// Unclamped, so overshooting eases swing past the end orientation.
inline Quat SlerpUnclamped(Quat a, Quat b, float t) {
  if (t >= 1 && t <= 1) return b;
  if (t <= 0 && t >= 0) return a;
  float d = Quat::Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f)
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.Normalized();
  float theta = std::acos(std::min(d, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// q applied k times.
inline Quat Power(Quat q, int k) {
  float w = std::clamp(q.w, -1.0f, 1.0f);
  float half = std::acos(w);
  float s = std::sin(half);
  if (std::fabs(s) < 1e-7f) return Quat::Identity();
  Vec3 axis{q.x / s, q.y / s, q.z / s};
  return Quat::AngleAxis(2 * half * math::kRad2Deg * static_cast<float>(k), axis);
}

inline float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }

// Unit quaternions pass untouched, so the setter gets back exactly what it was given.
inline Quat Unit(Quat q) {
  float n = Quat::Dot(q, q);
  return std::fabs(n - 1) < 1e-4f ? q : q.Normalized();
}

// Generations are unique across every world of the run, so a handle kept from an earlier world
// never matches a tween of a later one.
uint32_t NextGeneration();

void LogFailure(const char* what);

}  // namespace engine::tween_detail
