#include "engine/render/primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// How finely round shapes are cut at each level of detail: segments around the axis and rings
// pole to pole on a sphere (even, so that a capsule's halves meet on a ring).
struct Tessellation {
  int segments;
  int rings;
};
constexpr std::array<Tessellation, kDetailLevels> kTessellation{{{20, 10}, {12, 6}, {8, 4}}};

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

Vec3 Around(int segment, int segments, float radius, float y) {
  float a = 2.0f * math::kPi * static_cast<float>(segment) / static_cast<float>(segments);
  return {std::cos(a) * radius, y, std::sin(a) * radius};
}

// Rings of a sphere of radius r around (0, yOffset, 0) from latitude `fromRing` to `toRing`.
void AddSphereBand(Mesh& m, Tessellation t, float r, float yOffset, int fromRing, int toRing) {
  const int segments = t.segments, rings = t.rings;
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int ring = fromRing; ring <= toRing; ++ring) {
    float lat = math::kPi * static_cast<float>(ring) / static_cast<float>(rings);  // 0 at the top
    float y = std::cos(lat), rr = std::sin(lat);
    for (int s = 0; s <= segments; ++s) {
      Vec3 n = Around(s, segments, rr, y);
      AddVertex(m, n * r + Vec3{0, yOffset, 0}, n);
    }
  }
  const int row = segments + 1;
  for (int ring = 0; ring < toRing - fromRing; ++ring)
    for (int s = 0; s < segments; ++s) {
      auto at = [&](int rg, int sg) { return static_cast<uint16_t>(first + rg * row + sg); };
      uint16_t a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s + 1), d = at(ring + 1, s);
      // Degenerate triangles at the poles are dropped.
      if (ring + fromRing != 0) AddTriangle(m, a, b, c);
      if (ring + fromRing + 1 != rings) AddTriangle(m, a, c, d);
    }
}

// Side wall of a tube of radius r from y0 to y1.
void AddTube(Mesh& m, int segments, float r, float y0, float y1) {
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    Vec3 n = Around(s, segments, 1, 0);
    AddVertex(m, Around(s, segments, r, y0), n);
    AddVertex(m, Around(s, segments, r, y1), n);
  }
  for (int s = 0; s < segments; ++s) {
    auto v = [&](int k) { return static_cast<uint16_t>(first + k); };
    AddQuad(m, v(s * 2), v(s * 2 + 2), v(s * 2 + 3), v(s * 2 + 1));
  }
}

void AddDisc(Mesh& m, int segments, float r, float y, Vec3 n) {
  uint16_t centre = AddVertex(m, {0, y, 0}, n);
  uint16_t first = static_cast<uint16_t>(m.vertices.size());
  for (int s = 0; s <= segments; ++s) AddVertex(m, Around(s, segments, r, y), n);
  for (int s = 0; s < segments; ++s)
    AddTriangle(m, centre, static_cast<uint16_t>(first + s), static_cast<uint16_t>(first + s + 1));
}

Mesh Sphere(Tessellation t) {
  Mesh m;
  AddSphereBand(m, t, 0.5f, 0, 0, t.rings);
  return m;
}

Mesh Capsule(Tessellation t) {
  Mesh m;
  AddSphereBand(m, t, 0.5f, 0.5f, 0, t.rings / 2);
  AddTube(m, t.segments, 0.5f, -0.5f, 0.5f);
  AddSphereBand(m, t, 0.5f, -0.5f, t.rings / 2, t.rings);
  return m;
}

Mesh Cylinder(Tessellation t) {
  Mesh m;
  AddTube(m, t.segments, 0.5f, -1, 1);
  AddDisc(m, t.segments, 0.5f, 1, Vec3::Up());
  AddDisc(m, t.segments, 0.5f, -1, Vec3::Down());
  return m;
}

Mesh Cone(Tessellation t) {
  Mesh m;
  const float r = 0.5f, h = 2;
  const int n = t.segments;
  // Each side facet has its own tip vertex, so the shading follows the slope.
  for (int s = 0; s < n; ++s) {
    Vec3 n0 = Around(s, n, h, r), n1 = Around(s + 1, n, h, r), mid = (n0 + n1) * 0.5f;
    uint16_t a = AddVertex(m, Around(s, n, r, -1), n0);
    uint16_t b = AddVertex(m, Around(s + 1, n, r, -1), n1);
    uint16_t tip = AddVertex(m, {0, 1, 0}, mid);
    AddTriangle(m, a, b, tip);
  }
  AddDisc(m, n, r, -1, Vec3::Down());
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

bool HasDetailLevels(PrimitiveType type) {
  return type == PrimitiveType::Sphere || type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder ||
         type == PrimitiveType::Cone;
}

int DetailLevelFor(float pixelsAcross) {
  // Where a coarser cut strays from the true outline by a third of a pixel or less, and the seams
  // where two round parts meet (a head and its hair) keep their line.
  return pixelsAcross >= 18 ? 0 : pixelsAcross >= 7 ? 1 : 2;
}

const Mesh& PrimitiveMesh(PrimitiveType type, int detail) {
  using Levels = std::array<Mesh, kDetailLevels>;
  auto levels = [](Mesh (*make)(Tessellation)) {
    Levels l;
    for (size_t d = 0; d < l.size(); ++d) l[d] = make(kTessellation[d]);
    return l;
  };
  auto same = [](Mesh mesh) {
    Levels l;
    l.fill(mesh);
    return l;
  };
  static const std::array<Levels, kPrimitiveCount> meshes{same(Box()),    levels(Sphere), levels(Capsule),
                                                          levels(Cylinder), same(Plane()), same(Quad()),
                                                          levels(Cone)};
  return meshes[static_cast<size_t>(type)][static_cast<size_t>(std::clamp(detail, 0, kDetailLevels - 1))];
}

}  // namespace engine
