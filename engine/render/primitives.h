#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"

namespace engine {

// The built-in shapes. Unit sizes: Box 1x1x1; Sphere diameter 1; Capsule and Cylinder 2 high along
// y with diameter 1; Plane 10x10 in x-z facing up; Quad 1x1 in x-y facing -z (towards the camera);
// Cone 2 high along y, its base of diameter 1 at y = -1 and its tip at y = 1.
enum class PrimitiveType : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad, Cone };
inline constexpr int kPrimitiveCount = 7;

std::string_view PrimitiveName(PrimitiveType type);

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

// Triangles whose corners turn clockwise seen from outside (cross product along the outward normal).
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

// Round shapes come in levels of detail: 0 is the finest, for shapes that are large on screen;
// the coarser ones stand in for small ones, where the difference is below a pixel.
inline constexpr int kDetailLevels = 3;
bool HasDetailLevels(PrimitiveType type);
// The level for a shape about `pixelsAcross` pixels wide on screen.
int DetailLevelFor(float pixelsAcross);

// Built once, kept for the process.
const Mesh& PrimitiveMesh(PrimitiveType type, int detail = 0);

}  // namespace engine
