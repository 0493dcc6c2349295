/*
 * Follows a material's colours from where they are set to the instances in a built frame. The
 * first test reads and writes properties by name; the others change a material, a renderer or a
 * bone and then look at what would be drawn. OneCamera has to run before DrawnColors, which builds
 * a new frame on each call, so a change shows without stepping the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_body.h"

using namespace engine;

namespace {

// One camera that sees every layer, so the frame lists what would be drawn.
void OneCamera(World& world) {
  RenderSystem::Of(world)->SetCameraSource([](std::vector<CameraView>& cameras) { cameras.push_back({}); });
}

// Goes pass by pass and list by list, and the lists are indexed by primitive type. The order is
// therefore not that of creation, and the tests compare equal colours or counts.
std::vector<Color> DrawnColors(World& world) {
  std::vector<Color> out;
  const FrameData& f = RenderSystem::Of(world)->BuildFrame();
  for (size_t p = 0; p < f.passCount; ++p)
    for (const auto& list : f.passes[p].opaque)
      for (const MeshInstance& m : list) out.push_back(m.color);
  return out;
}

}  // namespace

TEST(Material, NamedColoursMapOntoTheBuiltInFields) {
  Material m("m", Color::Red());
  m.SetColor("_EmissionColor", Color{0.5f, 0.4f, 0.3f});
  m.SetColor("_Color", Color::Green());
  m.SetColor("_OutlineColor", Color::Black());
  m.SetFloat("_Glossiness", 0.25f);
  EXPECT_EQ(m.emissionColor, (Color{0.5f, 0.4f, 0.3f}));
  EXPECT_EQ(m.color, Color::Green());
  EXPECT_EQ(m.GetColor("_EmissionColor"), m.emissionColor);
  EXPECT_EQ(m.GetColor("_OutlineColor"), Color::Black());
  EXPECT_TRUE(m.HasProperty("_OutlineColor"));
  EXPECT_FALSE(m.HasProperty("_Missing"));
  // A missing name reads as clear, or 0 for a float, so HasProperty is what tells it from a value
  // that was set.
  EXPECT_EQ(m.GetColor("_Missing"), Color::Clear());
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.0f);
}

TEST(Material, OwnCopyLeavesTheSharedMaterialAlone) {
  World world;
  OneCamera(world);
  auto shared = MakeMaterial("atlas", Color::Red());
  auto& a = world.CreateGameObject("a").AddComponent<MeshRenderer>(PrimitiveType::Box, shared);
  auto& b = world.CreateGameObject("b").AddComponent<MeshRenderer>(PrimitiveType::Box, shared);

  // The first call to material() gives this renderer its own copy, so the green below stays off
  // the other box.
  Material& own = a.material();
  own.color = Color::Green();
  EXPECT_EQ(&a.material(), &own) << "the copy is made once";
  EXPECT_EQ(shared->color, Color::Red());
  EXPECT_EQ(b.sharedMaterial(), shared);
  EXPECT_NE(a.sharedMaterial(), shared);

  // Setting a shared material again drops the copy.
  a.SetSharedMaterial(shared);
  // The reference taken above belongs to the dropped copy and must not be used from here on.
  EXPECT_EQ(a.sharedMaterial(), shared);
  EXPECT_EQ(DrawnColors(world), (std::vector<Color>{Color::Red(), Color::Red()}));
}

// One body over three bones, with head and leg under the hips. Each part has a different primitive
// type, so each lands in its own list of the frame.
class SkinnedBodyTest : public ::testing::Test {
 protected:
  SkinnedBodyTest() {
    OneCamera(world);
    GameObject& root = world.CreateGameObject("chibi");
    Transform& hips = world.CreateGameObject("hips", &root.transform()).transform();
    Transform& head = world.CreateGameObject("head", &hips).transform();
    Transform& leg = world.CreateGameObject("leg", &hips).transform();
    body = &root.AddComponent<SkinnedBody>();
    body->AddPart(hips, PrimitiveType::Box);
    body->AddPart(leg, PrimitiveType::Capsule);
    body->AddPart(head, PrimitiveType::Sphere).colorProperty = "_OutlineColor";
    legObject = &leg.gameObject();
  }
  World world;
  SkinnedBody* body = nullptr;
  GameObject* legObject = nullptr;
};

TEST_F(SkinnedBodyTest, SwappingTheSharedMaterialRecoloursEveryPartAtOnce) {
  auto alive = MakeMaterial("alive", Color::Green());
  auto flash = MakeMaterial("flash", Color::White());
  body->SetSharedMaterial(alive);
  // The head asks for an outline colour this material lacks, and falls back to the main colour:
  // three greens.
  EXPECT_EQ(DrawnColors(world), (std::vector<Color>(3, Color::Green())));
  body->SetSharedMaterial(flash);
  EXPECT_EQ(DrawnColors(world), (std::vector<Color>(3, Color::White())));
}

TEST_F(SkinnedBodyTest, PartsFollowTheirBonesAndAColourProperty) {
  auto alive = MakeMaterial("alive", Color::Green());
  alive->SetColor("_OutlineColor", Color::Black());
  body->SetSharedMaterial(alive);
  std::vector<Color> colors = DrawnColors(world);
  EXPECT_EQ(std::count(colors.begin(), colors.end(), Color::Black()), 1) << "the head takes the outline colour";

  // Parts keep the order in which they were added, so index 0 is the hips, the body's one box.
  // Column 3 of its model matrix holds the position.
  body->parts()[0].bone.Get()->SetPosition({1, 2, 3});
  const FrameData& f = RenderSystem::Of(world)->BuildFrame();
  const MeshInstance& hipsPart = f.passes[0].opaque[size_t(PrimitiveType::Box)].at(0);
  EXPECT_FLOAT_EQ(hipsPart.model.at(0, 3), 1);
  EXPECT_FLOAT_EQ(hipsPart.model.at(1, 3), 2);
  EXPECT_FLOAT_EQ(hipsPart.model.at(2, 3), 3);

  // A bone that is switched off or gone takes its part with it.
  legObject->SetActive(false);
  EXPECT_EQ(DrawnColors(world).size(), 2u);
  world.DestroyImmediate(legObject);
  // The body still lists the part of the destroyed leg, so building a frame has to cope with a
  // bone that no longer exists.
  EXPECT_EQ(DrawnColors(world).size(), 2u);
}
