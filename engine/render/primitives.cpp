#include "engine/render/primitives.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr int kSegments = 20;  // around the axis
constexpr int kRings = 10;     // pole to pole on a sphere

uint16_t AddVertex(Mesh& m, Vec3 p, Vec3 n) {
  m.vertices.push_back({p, n.Normalized()});
  return static_cast<uint16_t>(m.vertices.size() - 1);
}

// Every triangle is turned so that its cross product points out, whatever order it was listed in.
void AddTriangle(Mesh& m, uint16_t a, uint16_t b, uint16_t c) {
  const MeshVertex& va = m.vertices[a];
  const MeshVertex& vb = m.vertices[b];
  const MeshVertex& vc = m.vertices[c];
  Vec3 cross = Vec3::Cross(vb.position - va.position, vc.position - va.position);
  Vec3 n = va.normal + vb.normal + vc.normal;
  if (Vec3::Dot(cross, n) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void AddQuad(Mesh& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  AddTriangle(m, a, b, c);
  AddTriangle(m, a, c, d);
}

// A flat rectangle with corners centre +- u +- v, facing n.
void AddFace(Mesh& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
  uint16_t a = AddVertex(m, centre - u - v, n);
  uint16_t b = AddVertex(m, centre + u - v, n);
  uint16_t c = AddVertex(m, centre + u + v, n);
  uint16_t d = AddVertex(m, centre - u + v, n);
  AddQuad(m, a, b, c, d);
}

Mesh Box() {
  Mesh m;
  const float h = 0.5f;
  AddFace(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, Vec3::Right());
  AddFace(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0}, Vec3::Left());
  AddFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, Vec3::Up());
  AddFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h}, Vec3::Down());
  AddFace(m, {0, 0, h}, {h, 0, 0}, {0, h, 0}, Vec3::Forward());
  AddFace(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, Vec3::Back());
  return m;
}

Vec3 Around(int segment, float radius, float y) {
  float a = 2.0f * math::kPi * static_cast<float>(segment) / kSegments;
  return {std::cos(a) * radius, y, std::sin(a) * radius};
}

// Rings of a sphere of radius r around (0, yOffset, 0) from latitude `fromRing` to `toRing`.
void AddSphereBand(Mesh& m, float r, float yOffset, int fromRing, int toRing) {
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int ring = fromRing; ring <= toRing; ++ring) {
    float lat = math::kPi * static_cast<float>(ring) / kRings;  // 0 at the top
    float y = std::cos(lat), rr = std::sin(lat);
    for (int s = 0; s <= kSegments; ++s) {
      Vec3 n = Around(s, rr, y);
      AddVertex(m, n * r + Vec3{0, yOffset, 0}, n);
    }
  }
  const int row = kSegments + 1;
  for (int ring = 0; ring < toRing - fromRing; ++ring)
    for (int s = 0; s < kSegments; ++s) {
      auto at = [&](int rg, int sg) { return static_cast<uint16_t>(first + rg * row + sg); };
      uint16_t a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s + 1), d = at(ring + 1, s);
      // Degenerate triangles at the poles are dropped.
      if (ring + fromRing != 0) AddTriangle(m, a, b, c);
      if (ring + fromRing + 1 != kRings) AddTriangle(m, a, c, d);
    }
}

// Side wall of a tube of radius r from y0 to y1.
void AddTube(Mesh& m, float r, float y0, float y1) {
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s <= kSegments; ++s) {
    Vec3 n = Around(s, 1, 0);
    AddVertex(m, Around(s, r, y0), n);
    AddVertex(m, Around(s, r, y1), n);
  }
  for (int s = 0; s < kSegments; ++s) {
    auto v = [&](int k) { return static_cast<uint16_t>(first + k); };
    AddQuad(m, v(s * 2), v(s * 2 + 2), v(s * 2 + 3), v(s * 2 + 1));
  }
}

void AddDisc(Mesh& m, float r, float y, Vec3 n) {
  uint16_t centre = AddVertex(m, {0, y, 0}, n);
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s <= kSegments; ++s) AddVertex(m, Around(s, r, y), n);
  for (int s = 0; s < kSegments; ++s)
    AddTriangle(m, centre, static_cast<uint16_t>(first + s), static_cast<uint16_t>(first + s + 1));
}

Mesh Sphere() {
  Mesh m;
  AddSphereBand(m, 0.5f, 0, 0, kRings);
  return m;
}

Mesh Capsule() {
  Mesh m;
  AddSphereBand(m, 0.5f, 0.5f, 0, kRings / 2);
  AddTube(m, 0.5f, -0.5f, 0.5f);
  AddSphereBand(m, 0.5f, -0.5f, kRings / 2, kRings);
  return m;
}

Mesh Cylinder() {
  Mesh m;
  AddTube(m, 0.5f, -1, 1);
  AddDisc(m, 0.5f, 1, Vec3::Up());
  AddDisc(m, 0.5f, -1, Vec3::Down());
  return m;
}

Mesh Cone() {
  Mesh m;
  const float r = 0.5f, h = 2;
  // Each side facet has its own tip vertex, so the shading follows the slope.
  for (int s = 0; s < kSegments; ++s) {
    Vec3 n0 = Around(s, h, r), n1 = Around(s + 1, h, r), mid = (n0 + n1) * 0.5f;
    uint16_t a = AddVertex(m, Around(s, r, -1), n0);
    uint16_t b = AddVertex(m, Around(s + 1, r, -1), n1);
    uint16_t tip = AddVertex(m, {0, 1, 0}, mid);
    AddTriangle(m, a, b, tip);
  }
  AddDisc(m, r, -1, Vec3::Down());
  return m;
}

Mesh Plane() {
  Mesh m;
  AddFace(m, {}, {5, 0, 0}, {0, 0, 5}, Vec3::Up());
  return m;
}

Mesh Quad() {
  Mesh m;
  AddFace(m, {}, {0.5f, 0, 0}, {0, 0.5f, 0}, Vec3::Back());
  return m;
}

}  // namespace

std::string_view PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return "Box";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Plane: return "Plane";
    case PrimitiveType::Quad: return "Quad";
    case PrimitiveType::Cone: return "Cone";
  }
  return "?";
}

const Mesh& PrimitiveMesh(PrimitiveType type) {
  static const std::array<Mesh, kPrimitiveCount> meshes{Box(), Sphere(), Capsule(), Cylinder(), Plane(), Quad(), Cone()};
  return meshes[static_cast<size_t>(type)];
}

}  // namespace engine
