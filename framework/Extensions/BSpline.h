#pragma once
#include <vector>

#include "engine/math/vec.h"

namespace TandrelExtension {

// A clamped uniform cubic B-spline through n points, held by its caller and refreshed in place.
// A default record stands for "no spline": no arrays, count 0.
struct BSpline {
  // n + 4 control points: the first point three times, the others once, the last point three times.
  std::vector<engine::Vec3> positions;
  // n + 2 knots from 0 to exactly 1 in steps of 1 / (n + 1).
  std::vector<float> times;
  // n + 4, the length of positions.
  int count = 0;
};

}  // namespace TandrelExtension
