// Keyframed offsets (shake, punch) and Catmull-Rom paths.
#include <algorithm>
#include <cmath>

#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

// Keeps a direction to the axes that have a strength, so a flat shake is as strong as a full one.
Vec3 Restrict(Vec3 dir, Vec3 strength) {
  // With strength (1, 0, 0), the direction (0.6, 0.8, 0) becomes (1, 0, 0) rather than a weaker
  // 0.6.
  Vec3 d{strength.x != 0 ? dir.x : 0, strength.y != 0 ? dir.y : 0, strength.z != 0 ? dir.z : 0};
  return d.Normalized();
}

int Segments(float duration, int vibrato) {
  // vibrato counts keyframes per second: 10 over 0.5 s gives 5. The minimum of 2 keeps the n - 1
  // in the fades below from being zero.
  long n = std::lround(static_cast<double>(std::max(vibrato, 1)) * duration);
  return static_cast<int>(std::clamp(n, 2L, 10000L));
}

// Uniform Catmull-Rom between p1 and p2.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  // Gives exactly p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents, so neighbouring
  // segments join smoothly.
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

Vec3 SegmentPoint(const std::vector<Vec3>& c, bool closed, size_t seg, float t) {
  const size_t n = c.size();
  Vec3 p1 = c[seg], p2 = c[seg + 1];
  // Open ends mirror their neighbour; a closed path (last point = first) wraps around.
  Vec3 p0 = seg > 0 ? c[seg - 1] : closed ? c[n - 2] : p1 * 2.0f - p2;
  Vec3 p3 = seg + 2 < n ? c[seg + 2] : closed ? c[1] : p2 * 2.0f - p1;
  return CatmullRom(p0, p1, p2, p3, t);
}

}  // namespace

void TweenManager::TakeShape(Cold& c) {
  // A slot that kept its last shape's buffers (the spares were full) uses those.
  if (spareShapes_.empty() || c.points.capacity() + c.controls.capacity() + c.lengths.capacity() > 0) return;
  Shape& spare = spareShapes_.back();
  // The spare's lists were cleared by KeepShape but still own their memory; the slot's own empty
  // ones go into the spare and are dropped with it.
  std::swap(c.points, spare.points);
  std::swap(c.controls, spare.controls);
  std::swap(c.lengths, spare.lengths);
  spareShapes_.pop_back();
}

void TweenManager::KeepShape(Cold& c) {
  c.points.clear();
  c.controls.clear();
  c.lengths.clear();
  if (c.points.capacity() + c.controls.capacity() + c.lengths.capacity() == 0) return;
  // Pushing only within the reserved capacity means that returning buffers never reallocates the
  // spare list.
  if (spareShapes_.size() == spareShapes_.capacity()) return;  // enough spares: the slot keeps them
  spareShapes_.push_back({std::move(c.points), std::move(c.controls), std::move(c.lengths)});
  c.points = {};
  c.controls = {};
  c.lengths = {};
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result is at
// least 0 and stays below 1.
float TweenManager::Random01() { return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f); }

void TweenManager::BuildShake(Cold& c, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  const int n = Segments(duration, vibrato);
  randomness = std::clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
  // Every point starts at zero and the loop below leaves the last one alone, which brings the
  // shake back to the start value.
  c.points.assign(static_cast<size_t>(n), Vec3{});
  auto randomUnit = [&] {
    // An even z and an even angle around it spread the directions evenly over the sphere. The max
    // guards the root against a slightly negative rounding result.
    float z = Random01() * 2 - 1, phi = Random01() * 2 * math::kPi, r = std::sqrt(std::max(0.0f, 1 - z * z));
    return Vec3{r * std::cos(phi), r * std::sin(phi), z};
  };
  Vec3 dir;
  for (int tries = 0; tries < 8 && dir.SqrLength() == 0; ++tries) dir = Restrict(randomUnit(), strength);
  for (int i = 0; i + 1 < n; ++i) {
    if (i > 0) {
      // Swing back the other way, turned off the line by up to `randomness` degrees.
      Vec3 back = -dir;
      // Perpendicular to back, so turning about it tilts back by the full angle. If the random
      // direction is parallel there is no axis, and back is used unturned.
      Vec3 axis = Vec3::Cross(back, randomUnit()).Normalized();
      float angle = (Random01() * 2 - 1) * randomness;
      Vec3 turned = axis.SqrLength() > 0 ? Quat::AngleAxis(angle, axis) * back : back;
      Vec3 next = Restrict(turned, strength);
      dir = next.SqrLength() > 0 ? next : back;
    }
    // For n = 5 the factors are 1, 0.75, 0.5 and 0.25, followed by the zero point.
    float fade = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(n - 1) : 1;
    c.points[static_cast<size_t>(i)] = Vec3::Scale(dir, strength) * fade;
  }
}

void TweenManager::BuildPunch(Cold& c, Vec3 punch, float duration, int vibrato, float elasticity) {
  const int n = Segments(duration, vibrato);
  elasticity = std::clamp(std::isfinite(elasticity) ? elasticity : 1.0f, 0.0f, 1.0f);
  c.points.assign(static_cast<size_t>(n), Vec3{});
  for (int i = 0; i + 1 < n; ++i) {
    float decay = 1 - static_cast<float>(i) / static_cast<float>(n - 1);
    // With n = 5 and elasticity 0.5 the punch is scaled by 1, -0.375, 0.5, -0.125 and 0. At
    // elasticity 0 it never swings past the start value.
    float side = (i % 2 == 0) ? 1 : -elasticity;
    c.points[static_cast<size_t>(i)] = punch * (decay * side);
  }
}

Vec3 TweenManager::OffsetAt(const Cold& c, float share) const {
  const size_t n = c.points.size();
  if (n == 0 || share >= 1) return {};
  // Point i is reached at share (i + 1) / n, coming from zero before the first. With n = 5, share
  // 0.3 gives x = 1.5, halfway from point 0 to point 1.
  float x = std::max(share, 0.0f) * static_cast<float>(n);
  size_t i = std::min(static_cast<size_t>(x), n - 1);
  Vec3 previous = i == 0 ? Vec3{} : c.points[i - 1];
  return Vec3::Lerp(previous, c.points[i], x - static_cast<float>(i));
}

void TweenManager::BuildPath(uint32_t slot, Vec3 start) {
  Cold& c = C(slot);
  // Relative points are all measured from the start, not from one another.
  const bool relative = H(slot).relative;
  c.controls.clear();
  c.controls.push_back(start);
  for (Vec3 p : c.points) {
    if (relative) p += start;
    // A first point on the start itself would make a segment of zero length.
    if (c.controls.size() == 1 && Vec3::Distance(p, start) < 1e-5f) continue;
    c.controls.push_back(p);
  }
  if (c.path.closed && c.controls.size() > 1) c.controls.push_back(start);
  c.lengths.clear();
  // Holds one entry for the start and then resolution entries per segment: three controls at
  // resolution 10 give 21. PathPoint relies on this layout to turn an index back into a segment.
  c.lengths.push_back(0);
  if (c.controls.size() < 2) return;
  const auto res = static_cast<size_t>(c.path.resolution);
  Vec3 previous = c.controls[0];
  for (size_t seg = 0; seg + 1 < c.controls.size(); ++seg) {
    for (size_t k = 1; k <= res; ++k) {
      Vec3 p = SegmentPoint(c.controls, c.path.closed, seg, static_cast<float>(k) / static_cast<float>(res));
      c.lengths.push_back(c.lengths.back() + Vec3::Distance(previous, p));
      previous = p;
    }
  }
}

Vec3 TweenManager::PathPoint(const Cold& c, float share) const {
  if (c.controls.empty()) return {};
  if (c.controls.size() < 2 || share <= 0) return c.controls.front();
  if (share >= 1) return c.controls.back();
  // Even speed: find the sample where this share of the length is reached.
  const float total = c.lengths.back();
  if (total <= 0) return c.controls.front();
  const float target = share * total;
  auto it = std::upper_bound(c.lengths.begin(), c.lengths.end(), target);
  // Kept at 1 or more and inside the list, so both hi - 1 and hi can be read even when rounding
  // puts the target at the total.
  size_t hi = std::clamp(static_cast<size_t>(it - c.lengths.begin()), size_t{1}, c.lengths.size() - 1);
  float span = c.lengths[hi] - c.lengths[hi - 1];
  float f = span > 0 ? (target - c.lengths[hi - 1]) / span : 0;
  const auto res = static_cast<float>(c.path.resolution);
  // At resolution 10, hi = 13 and f = 0.5 give 12.5 / 10 = 1.25, which is segment 1 at t = 0.25.
  float param = (static_cast<float>(hi - 1) + f) / res;
  size_t seg = std::min(static_cast<size_t>(param), c.controls.size() - 2);
  return SegmentPoint(c.controls, c.path.closed, seg, param - static_cast<float>(seg));
}

}  // namespace engine
