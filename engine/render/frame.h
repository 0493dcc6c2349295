#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/camera_view.h"
#include "engine/render/material.h"
#include "engine/math/mat4.h"
#include "engine/render/primitives.h"
#include "engine/render/ui_layer.h"

namespace engine {

struct MeshInstance {
  Mat4 model;
  Color color;
  Color emission;
};

struct TransparentMesh {
  PrimitiveType type;
  float depth;  // distance along the view, drawn far to near
  MeshInstance instance;
};

// A corner of an unlit triangle (lines, particles), world space.
struct EffectVertex {
  Vec3 position;
  Color color;
  // Below zero: a flat triangle. Otherwise the quad's corner (0..1), faded to a round spot.
  Vec2 uv{-1, -1};
};

// Everything one camera draws this frame. Lists are cleared and refilled, never shrunk, so a
// steady scene allocates nothing per frame.
struct CameraPass {
  CameraView camera;
  // The camera's frame in world space.
  Vec3 eye, right, up, forward;
  bool orthographic = false;

  std::array<std::vector<MeshInstance>, kPrimitiveCount> opaque;
  std::vector<TransparentMesh> transparent;
  std::vector<EffectVertex> effects;
  // Unlit triangles behind everything (sky, distant shapes), drawn first in list order.
  std::vector<EffectVertex> backdrop;

  void Begin(const CameraView& view);
  bool Sees(int layer) const { return (camera.cullingMask >> (layer & 31)) & 1u; }
  void AddMesh(PrimitiveType type, const Mat4& model, Color color, Color emission);
  // A square of side `size` at `centre` turned towards the camera.
  void AddBillboard(Vec3 centre, float size, Color color);
  void AddTriangle(const EffectVertex& a, const EffectVertex& b, const EffectVertex& c);
  // A soft round spot: the quad centre +- u +- v, faded towards its rim.
  void AddSpot(Vec3 centre, Vec3 u, Vec3 v, Color color);
  // How far along the view the centre of a placed shape lies.
  float DepthOf(const Mat4& model) const {
    return Vec3::Dot(Vec3{model.at(0, 3), model.at(1, 3), model.at(2, 3)} - eye, forward);
  }
  // How wide a placed shape's largest axis looks, as a share of the viewport's height.
  float ScreenShare(const Mat4& model) const;
  // The direction from a point to the camera (constant for an orthographic camera).
  Vec3 ToCamera(Vec3 point) const;
  size_t MeshCount() const;
};

struct FrameData {
  int width = 0;   // screen pixels of the device
  int height = 0;
  Color clear;  // the whole screen first, before any camera
  Lighting lighting;
  std::vector<CameraPass> passes;  // only the first passCount are in use
  size_t passCount = 0;
  UiFrame ui;
  bool hasUi = false;
  // Side of the square picture atlas that passes drawn to a picture go into.
  static constexpr int kPictureAtlasSize = 1024;
};

// The material used where a renderer has none.
const Material& DefaultMaterial();

}  // namespace engine
