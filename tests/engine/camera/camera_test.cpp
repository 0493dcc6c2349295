/*
 * Checks the camera's conversions between world, screen and viewport, and how its settings, the
 * screen and the choice of main camera behave. Each test builds a world, places cameras through
 * one helper and compares results with points worked out by hand or with the inverse conversion.
 * Screen points are pixels counted from the bottom left, with z as the distance along the camera's
 * forward. Tests that name no screen rely on the default of 1080 by 1920.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/math/mat4.h"

using namespace engine;

namespace {

// The default tolerance leaves room for pixel values near 1920, where neighbouring floats are
// about 0.0001 apart.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Tags the object so that Camera::main() can find it. The returned reference is valid only while
// that object lives.
Camera& MakeCamera(World& world, bool ortho, Vec3 position, Quat rotation = {}) {
  GameObject& go = world.CreateGameObject("Main Camera");
  go.SetTag("MainCamera");
  go.transform().SetPosition(position);
  go.transform().SetRotation(rotation);
  Camera& cam = go.AddComponent<Camera>();
  cam.SetOrthographic(ortho);
  return cam;
}

TEST(Camera, OrthographicShowsItsSizeAcrossThePortraitScreen) {
  World world;  // phone: 1080 x 1920
  Camera& cam = MakeCamera(world, true, {0, 0, -10});
  // The size is half the visible height, so 8 units span 960 pixels and y = 8 lands at 960 + 960 =
  // 1920. The half width is 8 * 1080 / 1920 = 4.5. Depth counts from the camera at z = -10, so a
  // point at z = 5 is 15 away.
  cam.SetOrthographicSize(8);
  EXPECT_FLOAT_EQ(cam.aspect(), 1080.0f / 1920.0f);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {540, 960, 10});
  ExpectNear(cam.WorldToScreenPoint({0, 8, 5}), {540, 1920, 15});
  ExpectNear(cam.WorldToScreenPoint({-8 * 1080.0f / 1920.0f, -8, 0}), {0, 0, 10});
  ExpectNear(cam.ScreenToWorldPoint({1080, 960, 10}), {8 * 1080.0f / 1920.0f, 0, 0});
}

TEST(Camera, PerspectiveCentreAndTopEdge) {
  World world;
  Camera& cam = MakeCamera(world, false, {0, 0, 0});
  cam.SetFieldOfView(90);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 4}), {540, 960, 4});
  // 45 degrees up at a vertical field of view of 90 is the top edge.
  ExpectNear(cam.WorldToScreenPoint({0, 4, 4}), {540, 1920, 4});
  // The half height equals the distance, since the tangent of 45 degrees is 1: 2 units away the
  // top edge is 2 up.
  ExpectNear(cam.ScreenToWorldPoint({540, 1920, 2}), {0, 2, 2});
}

// Round trips through the screen and the viewport, for both projections and a turned camera.
TEST(Camera, WorldScreenRoundTrips) {
  struct Case {
    bool ortho;
    Vec3 position;
    Vec3 euler;
  };
  const Case cases[] = {{true, {0, 0, -10}, {0, 0, 0}},    {true, {3, 12, -20}, {30, 10, 0}},
                        {false, {0, 0, -10}, {0, 0, 0}},   {false, {2, 5, -15}, {20, -30, 5}},
                        {false, {0, 20, 0}, {90, 0, 0}}};
  const Vec3 points[] = {{0, 0, 0}, {1.5f, -2, 3}, {-4, 6, 1}};
  for (const Case& c : cases) {
    World world;
    Camera& cam = MakeCamera(world, c.ortho, c.position, Quat::Euler(c.euler));
    // Both are set in each case so that one loop serves both projections.
    cam.SetOrthographicSize(7);
    cam.SetFieldOfView(50);
    for (Vec3 p : points) {
      SCOPED_TRACE(std::string(c.ortho ? "ortho " : "perspective ") + std::to_string(p.x) + "," + std::to_string(p.y));
      Vec3 s = cam.WorldToScreenPoint(p);
      ExpectNear(cam.ScreenToWorldPoint(s), p);
      Vec3 v = cam.WorldToViewportPoint(p);
      ExpectNear(cam.ViewportToWorldPoint(v), p);
      ExpectNear(cam.ViewportToScreenPoint(v), s);
      // z is the distance along the camera's forward
      EXPECT_NEAR(s.z, Vec3::Dot(p - c.position, cam.transform().forward()), 1e-3f);
      // the matrices agree with the conversions
      Vec3 ndc = (cam.projectionMatrix() * cam.worldToCameraMatrix()).MultiplyPoint(p);
      // Projected coordinates run from -1 to 1 and the viewport from 0 to 1, so 0 becomes 0.5, the
      // centre.
      EXPECT_NEAR(ndc.x * 0.5f + 0.5f, v.x, 1e-3f);
      EXPECT_NEAR(ndc.y * 0.5f + 0.5f, v.y, 1e-3f);
    }
  }
}

TEST(Camera, ScreenPointToRay) {
  World world;
  Camera& persp = MakeCamera(world, false, {0, 1, -10}, Quat::Euler(0, 20, 0));
  persp.SetFieldOfView(60);
  Ray centre = persp.ScreenPointToRay(Vec2{540, 960});
  ExpectNear(centre.direction, persp.transform().forward());
  // Rays start on the near plane, not at the camera's position.
  ExpectNear(centre.origin, persp.transform().position() + persp.transform().forward() * persp.nearClipPlane());
  // The ray through the top edge leans up by half the field of view, and every point on it shows there.
  Ray top = persp.ScreenPointToRay(Vec2{540, 1920});
  EXPECT_NEAR(std::acos(Vec3::Dot(top.direction, persp.transform().forward())) * math::kRad2Deg, 30, 1e-2f);
  EXPECT_NEAR(top.direction.Length(), 1, 1e-5f);
  Vec3 seen = persp.WorldToScreenPoint(top.GetPoint(25));
  EXPECT_NEAR(seen.x, 540, 1e-2f);
  EXPECT_NEAR(seen.y, 1920, 1e-2f);

  Camera& ortho = MakeCamera(world, true, {0, 0, -10});
  ortho.SetOrthographicSize(5);
  // Orthographic rays are parallel: the screen corner moves the origin 2.8125 right and 5 up,
  // while the direction stays forward.
  Ray r = ortho.ScreenPointToRay(Vec2{1080, 1920});
  ExpectNear(r.direction, {0, 0, 1});
  ExpectNear(r.origin, {5 * 1080.0f / 1920.0f, 5, -10 + ortho.nearClipPlane()});
}

TEST(Camera, ViewportRectAndAspectFollowTheScreen) {
  World world(WorldConfig{.screen = *ScreenProfile::Parse("tablet")});
  Camera& cam = MakeCamera(world, true, {0, 0, -10});
  EXPECT_FLOAT_EQ(cam.aspect(), 1536.0f / 2048.0f);
  // Half of 1536 leaves 768 pixels, so the aspect is halved to 0.375 and the world's origin shows
  // in the middle of that half, at 384.
  cam.SetRect({0, 0, 0.5f, 1});
  EXPECT_FLOAT_EQ(cam.aspect(), 768.0f / 2048.0f);
  EXPECT_EQ(cam.pixelWidth(), 768);
  ExpectNear(cam.WorldToScreenPoint({0, 0, 0}), {384, 1024, 10});
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  World world;
  EXPECT_EQ(Camera::main(), nullptr);
  // Created first and enabled, but without the tag, so it must not be picked.
  GameObject& untagged = world.CreateGameObject("side");
  untagged.AddComponent<Camera>();
  Camera& first = MakeCamera(world, true, {});
  Camera& second = MakeCamera(world, false, {});
  EXPECT_EQ(Camera::main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &first);
  // The second camera's object is still inactive, so no candidate is left.
  world.DestroyImmediate(&first.gameObject());
  EXPECT_EQ(Camera::main(), nullptr);

  second.gameObject().SetActive(true);
  // Cameras are listed by rising depth, so -1 goes ahead of the side camera made earlier. The
  // destroyed one is not among the two.
  second.SetDepth(-1);
  auto all = Camera::allCameras(world);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front(), &second);
}

TEST(Camera, SettingsRefuseNonsense) {
  World world;
  Camera& cam = MakeCamera(world, false, {});
  // A field of view is limited rather than refused: 500 becomes 179.
  cam.SetFieldOfView(500);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 179);
  cam.SetOrthographicSize(-3);
  EXPECT_FLOAT_EQ(cam.orthographicSize(), 5);
  cam.SetNearClipPlane(0);
  EXPECT_GT(cam.nearClipPlane(), 0);
  // The far plane must stay beyond the near one, or the depth range would be empty or reversed.
  cam.SetFarClipPlane(0.01f);
  EXPECT_GT(cam.farClipPlane(), cam.nearClipPlane());
  EXPECT_TRUE(cam.SeesLayer(5));
  // One bit per layer: 1 << 3 leaves layer 3 alone. Layer 40 lies beyond 32 bits and counts as
  // unseen.
  cam.SetCullingMask(1u << 3);
  EXPECT_FALSE(cam.SeesLayer(5));
  EXPECT_TRUE(cam.SeesLayer(3));
  EXPECT_FALSE(cam.SeesLayer(40));
}

}  // namespace
