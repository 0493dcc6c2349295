#pragma once

namespace TandrelExtension {

class FloatExt {
 public:
  FloatExt() = delete;

  // Clamps value in place between the two bounds, which may come in either order.
  static void Clamp(float& value, float min, float max);

  // Maps value linearly from [from1, to1] onto [from2, to2], unclamped: values outside extrapolate.
  // An empty source range (from1 == to1) maps every value to from2 instead of dividing by zero.
  static float Remap(float value, float from1, float to1, float from2, float to2);
};

}  // namespace TandrelExtension
