#pragma once
#include "engine/math/vec.h"

namespace TandrelExtension {

// Conversions between 2D directions and angles.
class MathExt {
 public:
  MathExt() = delete;

  static constexpr float RAD_TO_DEG = 57.29578f;
  static constexpr float DEG_TO_RAD = 0.017453292f;

  // atan2(y, x) in radians.
  static float VectorToRad(engine::Vec2 thisVec);
  // atan2(y, x) in degrees.
  static float VectorToDeg(engine::Vec2 thisVec);
  // (cos, sin) of an angle in radians.
  static engine::Vec2 RadToVector(float thisFloat);
  // (cos, sin) of an angle in degrees.
  static engine::Vec2 DegToVector(float thisFloat);
};

}  // namespace TandrelExtension
