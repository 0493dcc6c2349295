/*
 * Tests the render code without a window, from the built-in meshes up to the finished frame. The
 * mesh tests read vertices and indices straight from the primitive tables. The frame tests put
 * objects into a world, set the camera list, call BuildFrame and read back the lists of each pass,
 * so a camera or object has to be in place before that call. The last tests cover what happens
 * when nothing can be drawn, the writing of a picture file and the size estimate of a camera pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"

using namespace engine;

TEST(Primitives, EveryShapeIsWoundOutwardsWithUnitNormals) {
  // One counter walks every pair of type and level: the quotient is the type, the remainder the
  // detail. With i = kDetailLevels + 1 that is the second type at detail 1. It relies on the enum
  // values running from 0 without gaps.
  for (int i = 0; i < kPrimitiveCount * kDetailLevels; ++i) {
    const auto type = static_cast<PrimitiveType>(i / kDetailLevels);
    const int detail = i % kDetailLevels;
    const Mesh& mesh = PrimitiveMesh(type, detail);
    SCOPED_TRACE(std::string(PrimitiveName(type)) + " detail " + std::to_string(detail));
    // Fatal on purpose: an empty mesh would pass the loops below unchecked, and a count that is no
    // multiple of 3 would send t + 1 or t + 2 past the end.
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (const MeshVertex& v : mesh.vertices) ASSERT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      // at() throws on an index beyond the vertices, so a bad index ends the test instead of
      // reading stray memory.
      const MeshVertex& a = mesh.vertices.at(mesh.indices[t]);
      const MeshVertex& b = mesh.vertices.at(mesh.indices[t + 1]);
      const MeshVertex& c = mesh.vertices.at(mesh.indices[t + 2]);
      Vec3 cross = Vec3::Cross(b.position - a.position, c.position - a.position);
      // The cross product of two edges points to the side the winding faces, and the summed corner
      // normals point outwards. A negative dot product means the triangle is wound inwards. A
      // triangle without area gives 0 and passes.
      ASSERT_GE(Vec3::Dot(cross, a.normal + b.normal + c.normal), 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(Primitives, UnitSizes) {
  struct Case {
    PrimitiveType type;
    Vec3 extent;  // half size along each axis
  };
  const Case cases[] = {
      {PrimitiveType::Box, {0.5f, 0.5f, 0.5f}},     {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}}, {PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}},
      {PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}},   {PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}},
      {PrimitiveType::Cone, {0.5f, 1.0f, 0.5f}},
  };
  for (const Case& c : cases)
    for (int detail = 0; detail < kDetailLevels; ++detail) {
      SCOPED_TRACE(std::string(PrimitiveName(c.type)) + " detail " + std::to_string(detail));
      // Collects the largest distance from the origin on each axis, which is the half size of a
      // centred shape. A mesh shifted off centre would measure too large, and one without vertices
      // keeps -1e9 and fails.
      Vec3 hi{-1e9f, -1e9f, -1e9f};
      for (const MeshVertex& v : PrimitiveMesh(c.type, detail).vertices)
        hi = {std::max(hi.x, std::fabs(v.position.x)), std::max(hi.y, std::fabs(v.position.y)),
              std::max(hi.z, std::fabs(v.position.z))};
      EXPECT_NEAR(hi.x, c.extent.x, 1e-4f);
      EXPECT_NEAR(hi.y, c.extent.y, 1e-4f);
      EXPECT_NEAR(hi.z, c.extent.z, 1e-4f);
    }
}

// Round shapes get coarser as they get smaller on screen; the others have one cut.
TEST(Primitives, DetailFollowsTheSizeOnScreen) {
  const size_t fine = PrimitiveMesh(PrimitiveType::Sphere, 0).indices.size();
  const size_t middle = PrimitiveMesh(PrimitiveType::Sphere, 1).indices.size();
  const size_t coarse = PrimitiveMesh(PrimitiveType::Sphere, 2).indices.size();
  EXPECT_GT(fine, middle);
  EXPECT_GT(middle, coarse);
  // Equal index lists show that a box asked for level 2 gets the same cut as at level 0.
  EXPECT_EQ(PrimitiveMesh(PrimitiveType::Box, 2).indices, PrimitiveMesh(PrimitiveType::Box, 0).indices);
  EXPECT_FALSE(HasDetailLevels(PrimitiveType::Quad));
  EXPECT_TRUE(HasDetailLevels(PrimitiveType::Capsule));
  EXPECT_EQ(DetailLevelFor(400), 0);
  EXPECT_EQ(DetailLevelFor(10), 1);
  EXPECT_EQ(DetailLevelFor(3), 2);
  // A smaller size must never get a finer mesh than a larger one, and finer means a lower level
  // number.
  EXPECT_GE(DetailLevelFor(17), DetailLevelFor(18));
  EXPECT_GE(DetailLevelFor(6), DetailLevelFor(7));
}

class FrameTest : public ::testing::Test {
 protected:
  // The source reads the cameras member each time it is called, so a test may change the list at
  // any point before BuildFrame.
  FrameTest() : render(*RenderSystem::Of(world)) {
    render.SetCameraSource([this](std::vector<CameraView>& out) {
      for (const CameraView& c : cameras) out.push_back(c);
    });
  }
  // The colour goes into the material and comes out again in the instance, which is how the tests
  // tell the boxes in a pass apart.
  MeshRenderer& Box(const char* name, Color color, int layer = 0, Vec3 at = {}) {
    GameObject& go = world.CreateGameObject(name);
    go.SetLayer(layer);
    go.transform().SetPosition(at);
    return go.AddComponent<MeshRenderer>(PrimitiveType::Box, MakeMaterial(name, color));
  }
  // Has to be declared before render, because members are built in this order and render is looked
  // up in the world.
  World world;
  RenderSystem& render;
  std::vector<CameraView> cameras{CameraView{}};
};

TEST_F(FrameTest, CamerasDrawOnlyEnabledRenderersOnTheLayersTheyCull) {
  Box("world", Color::Red(), 0);
  Box("ui", Color::Green(), 5);
  MeshRenderer& off = Box("off", Color::White(), 0);
  off.SetEnabled(false);
  MeshRenderer& hidden = Box("hidden", Color::White(), 0);
  hidden.gameObject().SetActive(false);
  CameraView worldOnly;
  // Bit n of the mask stands for layer n: this one shows every layer but 5, the other camera layer
  // 5 alone.
  worldOnly.cullingMask = ~(1u << 5);
  // Listed first but with the greater depth, so its pass has to come second. Keeping the list
  // order would fail the colour checks.
  worldOnly.depth = 1;
  CameraView uiOnly;
  uiOnly.cullingMask = 1u << 5;
  uiOnly.depth = 0;
  cameras = {worldOnly, uiOnly};

  const FrameData& f = render.BuildFrame();
  ASSERT_EQ(f.passCount, 2u);
  // Lower depth first.
  const auto& first = f.passes[0].opaque[size_t(PrimitiveType::Box)];
  const auto& second = f.passes[1].opaque[size_t(PrimitiveType::Box)];
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].color, Color::Green());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].color, Color::Red());

  hidden.gameObject().SetActive(true);
  // The reactivated box joins the red one. The box named off stays out, since its renderer is
  // still disabled.
  EXPECT_EQ(render.BuildFrame().passes[1].MeshCount(), 2u);
}

TEST_F(FrameTest, TransparentShapesAreListedFarToNear) {
  cameras[0].view = Mat4::View({0, 0, -10}, Quat{});
  // From the camera at z = -10 the distances are 8, 15 and 11. The boxes are created in an order
  // that is neither sorted nor reversed, so the listing has to come from a real sort.
  Box("near", Color{1, 0, 0, 0.5f}, 0, {0, 0, -2});
  Box("far", Color{0, 1, 0, 0.5f}, 0, {0, 0, 5});
  Box("middle", Color{0, 0, 1, 0.5f}, 0, {0, 0, 1});
  Box("solid", Color::White(), 0, {0, 0, 0});
  const FrameData& f = render.BuildFrame();
  const auto& t = f.passes[0].transparent;
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].instance.color.g, 1);
  EXPECT_EQ(t[1].instance.color.b, 1);
  EXPECT_EQ(t[2].instance.color.r, 1);
  EXPECT_EQ(f.passes[0].opaque[size_t(PrimitiveType::Box)].size(), 1u);
}

TEST_F(FrameTest, LinesAndParticlesBecomeCameraFacingTriangles) {
  cameras[0].view = Mat4::View({0, 0, -10}, Quat{});
  auto& line = world.CreateGameObject("line").AddComponent<LineRenderer>();
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  line.SetPositions(points);
  line.SetWidth(0.2f);
  auto& ps = world.CreateGameObject("fx").AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.Emit(3);

  const auto& effects = render.BuildFrame().passes[0].effects;
  // Three points make two segments of 6 vertices each, and three particles add 6 each: 30 in all.
  // The line's 12 come first, which the checks below rely on.
  ASSERT_EQ(effects.size(), 2u * 6 + 3u * 6);
  // The ribbon lies across the view: every corner stays in the points' plane, 0.1 off the line.
  for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(effects[i].position.z, 0.0f, 1e-5f);
  // The first segment runs along x at y = 0, so its corners lie half the width of 0.2 to either
  // side.
  EXPECT_NEAR(effects[0].position.y, -0.1f, 1e-5f);
}

TEST_F(FrameTest, HeadlessDrawsNothingAndDropsScreenshotsWithOneLine) {
  Box("b", Color::Red());
  EXPECT_TRUE(render.headless());
  render.RequestScreenshot(::testing::TempDir() + "never.png");
  world.StepFrames(3);
  // Asked for after the first request was dropped: it must be dropped as well, but without a
  // second log line.
  render.RequestScreenshot(::testing::TempDir() + "never2.png");
  world.Step();
  EXPECT_EQ(render.framesDrawn(), 0);
  EXPECT_EQ(render.screenshots().written(), 0);
  int lines = 0;
  for (const auto& [level, text] : world.log().Captured())
    if (text.find("Screenshot skipped") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST(Screenshot, WritesAPngAndRefusesAnUnwritablePath) {
  // Four bytes for each pixel of a picture 3 wide and 2 high, 24 in all.
  const std::vector<uint8_t> pixels(4 * 3 * 2, 200);
  const std::string path = ::testing::TempDir() + "trapfall-shot.png";
  ASSERT_TRUE(Screenshot::WritePng(path, pixels.data(), 3, 2));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char magic[8] = {};
  // The PNG signature is 8 bytes long and holds the letters at positions 1 to 3.
  EXPECT_EQ(std::fread(magic, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(magic[1], 'P');
  EXPECT_EQ(magic[2], 'N');
  EXPECT_EQ(magic[3], 'G');
  std::remove(path.c_str());

  World world;  // catches the log line
  // On Linux, /proc takes no new directories or files, so opening the path fails even for root.
  EXPECT_FALSE(Screenshot::WritePng("/proc/trapfall/none.png", pixels.data(), 3, 2));
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Screenshot"));
}

// The share of the viewport's height a shape's largest axis spans: fixed under an orthographic
// camera, shrinking with distance under a perspective one.
TEST(CameraPassTest, ScreenShareOfAPlacedShape) {
  CameraPass pass;
  CameraView ortho;
  ortho.view = Mat4::LookAt({0, 0, -10}, {0, 0, 0});
  ortho.projection = Mat4::Orthographic(5, 0.5f, 0.1f, 100);  // 10 units from bottom to top
  pass.Begin(ortho);
  // The largest scale, 2, over the 10 units of height gives 0.2. The position must not matter
  // here.
  EXPECT_NEAR(pass.ScreenShare(Mat4::TRS({3, 1, 20}, Quat::Identity(), {0.5f, 2, 1})), 0.2f, 1e-5f);
  CameraView perspective = ortho;
  perspective.projection = Mat4::Perspective(90, 0.5f, 0.1f, 100);
  pass.Begin(perspective);
  // At 10 units away a 90-degree view spans 20 units; twice as far, half the share.
  const float nearShare = pass.ScreenShare(Mat4::TRS({0, 0, 0}, Quat::Identity(), {2, 2, 2}));
  EXPECT_NEAR(nearShare, 0.1f, 1e-4f);
  // At z = 10 the shape is 20 units from the camera, where the view spans 40 units: 2 / 40 = 0.05.
  EXPECT_NEAR(pass.ScreenShare(Mat4::TRS({0, 0, 10}, Quat::Identity(), {2, 2, 2})), nearShare / 2, 1e-4f);
}
