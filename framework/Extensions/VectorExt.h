#pragma once
#include "engine/math/vec.h"

namespace TandrelExtension {

// Copies of a vector with one component replaced or increased; the argument is left alone.
class VectorExt {
 public:
  VectorExt() = delete;

  static constexpr engine::Vec3 SetYNoRef(engine::Vec3 vector, float y) { return {vector.x, y, vector.z}; }
  static constexpr engine::Vec3 SetZNoRef(engine::Vec3 vector, float z) { return {vector.x, vector.y, z}; }
  static constexpr engine::Vec3 AddZNoRef(engine::Vec3 vector, float z) { return {vector.x, vector.y, vector.z + z}; }
};

}  // namespace TandrelExtension
