/*
 * Clamps and linearly remaps floats.
 */
#include "framework/Extensions/FloatExt.h"

#include <algorithm>

namespace TandrelExtension {

void FloatExt::Clamp(float& value, float min, float max) {
  // std::clamp is undefined when the upper bound is below the lower, so reversed bounds are
  // swapped first.
  if (max < min) std::swap(min, max);
  value = std::clamp(value, min, max);
}

float FloatExt::Remap(float value, float from1, float to1, float from2, float to2) {
  if (from1 == to1) return from2;
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

}  // namespace TandrelExtension
