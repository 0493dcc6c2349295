#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/mat4.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"
#include "engine/platform/screen.h"

namespace engine {

class World;

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

// A view of the scene along its transform's forward (+Z), orthographic or perspective. Screen
// points are pixels of the device profile, origin bottom-left; their z is the distance in front of
// the camera along its forward. Viewport points run 0..1 over the camera's part of the screen.
class Camera : public Component {
 public:
  // The first enabled camera tagged "MainCamera" whose object is active (in enabling order), or null.
  static Camera* main();
  static Camera* main(World& world);
  // Enabled cameras on active objects, lower depth first (drawing order).
  static std::vector<Camera*> allCameras(World& world);

  // projection
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  // Half the visible height in world units.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size);
  // Vertical, in degrees (clamped to 1..179).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  float nearClipPlane() const { return near_; }
  float farClipPlane() const { return far_; }
  void SetNearClipPlane(float distance);
  void SetFarClipPlane(float distance);

  // drawing
  Color backgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  // Lower depths are drawn first.
  float depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  // Bit n set: objects on layer n are seen.
  // Drawn after the interface, over it.
  bool drawOverInterface() const { return overInterface_; }
  void SetDrawOverInterface(bool v) { overInterface_ = v; }
  uint32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1u; }
  // The part of the screen drawn into, as fractions of its width and height.
  Rect rect() const { return rect_; }
  void SetRect(Rect r);

  // screen
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // Width over height of the camera's part of the screen.
  float aspect() const;

  // matrices (column-major, see Mat4)
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;
  Mat4 projectionMatrix() const;

  // conversions
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // From the near plane through the screen point; the direction has unit length.
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3{screen.x, screen.y, 0}); }
  Ray ViewportPointToRay(Vec3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  const ScreenProfile& screen() const;
  // The point at viewport (x, y) and distance z, in camera space.
  Vec3 ViewportToCamera(Vec3 viewport) const;

  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  Color background_{0.53f, 0.81f, 0.98f, 1};
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  float depth_ = 0;
  uint32_t cullingMask_ = 0xFFFFFFFFu;
  bool overInterface_ = false;
  Rect rect_{0, 0, 1, 1};
};

}  // namespace engine
