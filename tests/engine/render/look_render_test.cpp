// What the drawing pieces of the game's look hand the renderer: shadows, backdrops, still copies
// of models, outlines of characters and pictures drawn once into the picture atlas.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/render/backdrop.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/compound_mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_body.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

class LookRenderTest : public ::testing::Test {
 protected:
  LookRenderTest() : render(*RenderSystem::Of(world)) {
    render.SetCameraSource([](std::vector<CameraView>& out) { out.push_back(CameraView{}); });
  }
  const CameraPass& Pass() { return render.BuildFrame().passes[0]; }
  World world;
  RenderSystem& render;
};

TEST_F(LookRenderTest, BlobShadowLiesOnItsSurfaceAndFadesWithDistance) {
  struct Case {
    BlobShadow::Surface surface;
    Vec3 at;
    size_t vertices;
    float alpha;  // of the spot, 0 when none is drawn
  };
  const Case cases[] = {
      {BlobShadow::Surface::Floor, {2, -6, 0}, 6, 0.4f},   // on the floor: full strength
      {BlobShadow::Surface::Floor, {2, -2, 0}, 6, 0.2f},   // half the fade distance up: half
      {BlobShadow::Surface::Floor, {2, 3, 0}, 0, 0},       // beyond it: none
      {BlobShadow::Surface::Floor, {2, -9, 0}, 0, 0},      // under the floor: none
      {BlobShadow::Surface::Wall, {1, 1, 2}, 6, 0.2f},     // in front of the wall, halfway out
  };
  GameObject& go = world.CreateGameObject("thing");
  auto& shadow = go.AddComponent<BlobShadow>();
  shadow.color = {0, 0, 0, 0.4f};
  shadow.fadeDistance = 8;
  for (const Case& c : cases) {
    shadow.surface = c.surface;
    shadow.level = c.surface == BlobShadow::Surface::Floor ? -6 : 6;
    go.transform().SetPosition(c.at);
    const auto& effects = Pass().effects;
    ASSERT_EQ(effects.size(), c.vertices);
    if (c.vertices == 0) continue;
    EXPECT_NEAR(effects[0].color.a, c.alpha, 1e-4f);
    for (const EffectVertex& v : effects) {
      if (c.surface == BlobShadow::Surface::Floor) EXPECT_NEAR(v.position.y, -6 + 0.02f, 1e-4f);
      else EXPECT_NEAR(v.position.z, 6 - 0.02f, 1e-4f);
      EXPECT_GE(v.uv.x, 0);  // a soft round spot, not a flat triangle
    }
  }
}

TEST_F(LookRenderTest, BackdropIsDrawnBehindEverythingInTheOrderItWasMade) {
  GameObject& go = world.CreateGameObject("sky");
  go.transform().SetPosition({0, 0, 5});
  auto& b = go.AddComponent<Backdrop>();
  b.AddGradient({-10, 0, 20, 10}, Color::Red(), Color::White());
  b.AddPolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, Color::Green());
  b.AddSpot({1, 1}, {1, 1}, Color::White());
  const CameraPass& pass = Pass();
  ASSERT_EQ(pass.backdrop.size(), 18u);
  EXPECT_TRUE(pass.effects.empty());
  EXPECT_EQ(pass.MeshCount(), 0u);
  // The gradient's lower corners are its bottom colour, its upper ones the top colour.
  EXPECT_EQ(pass.backdrop[0].color, Color::White());
  EXPECT_EQ(pass.backdrop[2].color, Color::Red());
  EXPECT_EQ(pass.backdrop[6].color, Color::Green());
  EXPECT_LT(pass.backdrop[6].uv.x, 0);   // the polygon is flat
  EXPECT_GE(pass.backdrop[12].uv.x, 0);  // the spot is soft
  for (const EffectVertex& v : pass.backdrop) EXPECT_FLOAT_EQ(v.position.z, 5);
}

TEST_F(LookRenderTest, CompoundMeshDrawsTheCapturedModelAtItsOwnPlace) {
  GameObject& model = world.CreateGameObject("model");
  model.transform().SetPosition({10, 0, 0});
  GameObject& part = world.CreateGameObject("part", &model.transform());
  part.transform().SetLocalPosition({0, 1, 0});
  auto pattern = MakeMaterial("bricks", Color::Red());
  pattern->pattern = SurfacePattern::Bricks;
  part.AddComponent<MeshRenderer>(PrimitiveType::Cone, pattern);
  GameObject& hidden = world.CreateGameObject("hidden part", &model.transform());
  hidden.AddComponent<MeshRenderer>(PrimitiveType::Box, MakeMaterial("b", Color::Green()));
  hidden.SetActive(false);

  GameObject& still = world.CreateGameObject("still");
  still.transform().SetPosition({0, 0, 3});
  auto& copy = still.AddComponent<CompoundMesh>();
  copy.Capture(model);
  ASSERT_EQ(copy.pieces().size(), 2u);
  model.SetActive(false);  // only the copy is drawn now

  const CameraPass& pass = Pass();
  const auto& cones = pass.opaque[size_t(PrimitiveType::Cone)];
  ASSERT_EQ(cones.size(), 1u);
  EXPECT_FLOAT_EQ(cones[0].model.at(0, 3), 0);
  EXPECT_FLOAT_EQ(cones[0].model.at(1, 3), 1);
  EXPECT_FLOAT_EQ(cones[0].model.at(2, 3), 3);
  EXPECT_FLOAT_EQ(cones[0].emission.a, PatternCode(SurfacePattern::Bricks));
  EXPECT_EQ(pass.opaque[size_t(PrimitiveType::Box)].size(), 1u);
}

TEST_F(LookRenderTest, OutlinedBodyDrawsAGrownDarkCopyBehindEachOutlinedPart) {
  GameObject& go = world.CreateGameObject("chibi");
  auto& body = go.AddComponent<SkinnedBody>();
  body.SetSharedMaterial(MakeMaterial("skin", Color::Green()));
  body.AddPart(go.transform(), PrimitiveType::Sphere, {}, {1, 1, 1});
  SkinnedBody::Part& eye = body.AddPart(go.transform(), PrimitiveType::Sphere, {0, 0, -0.5f}, {0.1f, 0.1f, 0.1f});
  eye.hasOwnColor = true;
  eye.ownColor = Color::Black();
  eye.outlined = false;
  body.outlineWidth = 0.05f;
  body.outlineDepth = 0.2f;
  const auto& spheres = Pass().opaque[size_t(PrimitiveType::Sphere)];
  ASSERT_EQ(spheres.size(), 3u);  // body, eye, the body's rim
  int rims = 0, eyes = 0;
  for (const MeshInstance& m : spheres) {
    if (m.color == body.outlineColor) {
      ++rims;
      EXPECT_NEAR(m.model.at(0, 0), 1.1f, 1e-5f);
      EXPECT_NEAR(m.model.at(2, 3), 0.2f, 1e-5f);  // pushed away from the camera, which looks along +z
    } else if (m.color == Color::Black()) {
      ++eyes;
    }
  }
  EXPECT_EQ(rims, 1);
  EXPECT_EQ(eyes, 1);
}

TEST_F(LookRenderTest, PicturesAreDrawnOnceIntoTheirPlaceInTheAtlasAndNamedForTheInterface) {
  CameraView studio;
  studio.cullingMask = 1u << 30;
  ASSERT_TRUE(render.RequestPicture("Trap Picture Saw", studio, 200, 100));
  ASSERT_TRUE(render.RequestPicture("Trap Picture Pike", studio, 200, 100));
  const FrameData& f = render.BuildFrame();
  ASSERT_EQ(f.passCount, 3u);
  int pictures = 0;
  for (size_t i = 0; i < f.passCount; ++i) pictures += f.passes[i].camera.toPicture;
  EXPECT_EQ(pictures, 2);
  const Rect* saw = UiSystem::Of(world)->pictures().Find("Trap Picture Saw");
  const Rect* pike = UiSystem::Of(world)->pictures().Find("Trap Picture Pike");
  ASSERT_TRUE(saw && pike);
  EXPECT_NEAR(saw->w, 200.0f / FrameData::kPictureAtlasSize, 1e-6f);
  EXPECT_GE(pike->x, saw->x + saw->w);  // side by side, not on top of each other
  // Asking again reuses the place; a picture larger than the atlas is refused.
  const Rect before = *saw;
  ASSERT_TRUE(render.RequestPicture("Trap Picture Saw", studio, 200, 100));
  EXPECT_EQ(UiSystem::Of(world)->pictures().Find("Trap Picture Saw")->x, before.x);
  EXPECT_FALSE(render.RequestPicture("Huge", studio, FrameData::kPictureAtlasSize + 1, 10));
}

}  // namespace
