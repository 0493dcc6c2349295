/*
 * Maps points between world, camera, viewport and screen space, and checks the settings these
 * mappings rest on. Viewport space is the hub: screen points are scaled to it by pixelRect, then
 * ViewportToCamera and the transform carry them to the world, and WorldToViewportPoint goes the
 * other way. main and allCameras find a camera only after OnEnable has put it in the world's
 * CameraSystem.
 */
#include "engine/camera/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera_system.h"
#include "engine/core/world.h"

namespace engine {

// ---- finding cameras ----

Camera* Camera::main() { return World::HasCurrent() ? main(World::Current()) : nullptr; }

Camera* Camera::main(World& world) {
  auto* system = CameraSystem::Of(world);
  if (!system) return nullptr;
  // Checked again although the list holds enabled cameras: SetEnabled changes the flag at once,
  // but calls no hook while awakening is suspended.
  for (Camera* c : system->cameras())
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) {
  std::vector<Camera*> out;
  if (auto* system = CameraSystem::Of(world))
    for (Camera* c : system->cameras())
      if (c->isActiveAndEnabled()) out.push_back(c);
  // Stable, so cameras of equal depth stay in enabling order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
  return out;
}

void Camera::OnEnable() {
  if (auto* system = CameraSystem::Of(gameObject().world())) system->Add(*this);
}

void Camera::OnDisable() {
  if (auto* system = CameraSystem::Of(gameObject().world())) system->Remove(*this);
}

// ---- settings ----

void Camera::SetOrthographicSize(float size) {
  // A refused value leaves the old one; a size above zero matters because WorldToViewportPoint
  // divides by it.
  if (std::isfinite(size) && size > 1e-6f) orthographicSize_ = size;
}

void Camera::SetFieldOfView(float degrees) {
  if (std::isfinite(degrees)) fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetNearClipPlane(float d) {
  if (std::isfinite(d) && d > 1e-5f) near_ = d;
  // The near plane wins: near 5 with far 3 moves far to 5.01, and SetFarClipPlane keeps the same
  // gap.
  if (far_ <= near_) far_ = near_ + 0.01f;
}

void Camera::SetFarClipPlane(float d) {
  if (std::isfinite(d)) far_ = std::max(d, near_ + 0.01f);
}

void Camera::SetRect(Rect r) {
  float x = std::clamp(r.x, 0.0f, 1.0f), y = std::clamp(r.y, 0.0f, 1.0f);
  // The size is cut to what is left beyond the origin: x 0.75 with w 0.5 gives w 0.25.
  rect_ = {x, y, std::clamp(r.w, 0.0f, 1.0f - x), std::clamp(r.h, 0.0f, 1.0f - y)};
}

// ---- screen ----

const ScreenProfile& Camera::screen() const { return gameObject().world().screen(); }

Rect Camera::pixelRect() const {
  const ScreenProfile& s = screen();
  auto w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  return {rect_.x * w, rect_.y * h, rect_.w * w, rect_.h * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().w)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().h)); }

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.h > 0 && p.w > 0 ? p.w / p.h : 1.0f;
}

// ---- matrices ----

Mat4 Camera::worldToCameraMatrix() const { return Mat4::View(transform().position(), transform().rotation()); }

Mat4 Camera::cameraToWorldMatrix() const { return Mat4::TRS(transform().position(), transform().rotation(), Vec3::One()); }

Mat4 Camera::projectionMatrix() const {
  if (orthographic_) return Mat4::Orthographic(orthographicSize_, aspect(), near_, far_);
  return Mat4::Perspective(fieldOfView_, aspect(), near_, far_);
}

// ---- conversions ----

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 v = transform().rotation().Inverse() * (world - transform().position());
  // Half the visible height, at distance 1 for perspective. With a 90 degree view and aspect 1 it
  // is 1, so camera-space (2, 0, 4) becomes x 0.5 after the divide and viewport x 0.75.
  float halfH = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * math::kDeg2Rad * 0.5f);
  float halfW = halfH * aspect();
  float x = v.x, y = v.y;
  if (!orthographic_) {
    // Points on the camera plane have no image; keep the numbers finite.
    float z = std::fabs(v.z) > 1e-7f ? v.z : (v.z < 0 ? -1e-7f : 1e-7f);
    x /= z;
    y /= z;
  }
  // z stays the signed distance; behind a perspective camera it is negative, and x and y come out
  // mirrored.
  return {0.5f + 0.5f * x / halfW, 0.5f + 0.5f * y / halfH, v.z};
}

Vec3 Camera::ViewportToCamera(Vec3 vp) const {
  float halfH = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * math::kDeg2Rad * 0.5f);
  float halfW = halfH * aspect();
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  if (orthographic_) return {nx * halfW, ny * halfH, vp.z};
  // The visible width grows with distance, so z 0 gives the camera's own position whatever x and y
  // are.
  return {nx * halfW * vp.z, ny * halfH * vp.z, vp.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  return transform().position() + transform().rotation() * ViewportToCamera(viewport);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  Rect p = pixelRect();
  return {p.w > 0 ? (s.x - p.x) / p.w : 0.0f, p.h > 0 ? (s.y - p.y) / p.h : 0.0f, s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  Rect p = pixelRect();
  return {p.x + v.x * p.w, p.y + v.y * p.h, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
  Quat r = transform().rotation();
  // The incoming z is ignored: the origin lies on the near plane, and distance 1 is enough for the
  // direction, which is normalized.
  Vec3 origin = ViewportToWorldPoint({viewport.x, viewport.y, near_});
  if (orthographic_) return {origin, r * Vec3::Forward()};
  Vec3 through = ViewportToCamera({viewport.x, viewport.y, 1});
  return {origin, (r * through).Normalized()};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
