// What a player sees of the shipped templates in the shipped Main scene, measured on the screen:
// the chibi's health bar and the floating numbers over hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/chibi/chibi_template.h"
#include "content/content.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/ui/text_mesh.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Chibi/Health.h"

namespace fs = std::filesystem;

namespace {

class LookTest : public ::testing::Test {
 protected:
  void Open(const std::string& device = "phone") {
    Tandrel::ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    config.screen = *engine::ScreenProfile::Parse(device);
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    world->LoadSceneNow("Main");
    world->StepFrames(2);
  }
  ~LookTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  engine::Camera& Camera() { return *engine::Camera::main(*world); }
  engine::Transform* Child(engine::Transform& root, const char* name) {
    engine::Transform* found = nullptr;
    std::vector<engine::Transform*> stack{&root};
    while (!stack.empty() && !found) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      if (t->gameObject().name() == name) found = t;
      for (engine::Transform* c : t->children()) stack.push_back(c);
    }
    return found;
  }
  // Screen x of a quad's left and right edges, and its depth.
  struct Span {
    float left, right;
  };
  Span OnScreen(engine::Transform& quad) {
    const engine::Vec3 a = Camera().WorldToScreenPoint(quad.TransformPoint({-0.5f, 0, 0}));
    const engine::Vec3 b = Camera().WorldToScreenPoint(quad.TransformPoint({0.5f, 0, 0}));
    return {std::min(a.x, b.x), std::max(a.x, b.x)};
  }

  std::unique_ptr<engine::World> world;
};

TEST_F(LookTest, HealthBarFillStandsBeforeItsFrameAndEmptiesTowardsTheLeft) {
  Open();
  engine::GameObject* chibi = world->Instantiate(content::kChibiTemplate, {2, -2, 0});
  ASSERT_NE(chibi, nullptr);
  Health* health = chibi->GetComponentInChildren<Health>(true);
  ASSERT_NE(health, nullptr);
  engine::Transform* back = Child(chibi->transform(), "Background");
  engine::Transform* fill = Child(chibi->transform(), "FillShape");
  ASSERT_TRUE(back && fill);
  for (float ratio : {1.0f, 0.5f, 0.2f}) {
    health->currentHealth = ratio * static_cast<float>(health->maxHealth);
    health->OpenHealthBar();
    world->StepFrames(1);  // the billboard turns it after the frame
    const Span frame = OnScreen(*back), bar = OnScreen(*fill);
    // The bar faces the camera; the fill stands on the camera's side of the frame.
    engine::Transform& whole = *back->parent();
    EXPECT_GT(engine::Vec3::Dot(whole.forward(), Camera().transform().position() - whole.position()), 0);
    EXPECT_GT(whole.InverseTransformPoint(fill->position()).z, whole.InverseTransformPoint(back->position()).z)
        << "the fill is drawn over its frame";
    const float width = frame.right - frame.left;
    EXPECT_GT(width, 0);
    EXPECT_NEAR(bar.left - frame.left, 0.04f * width, 0.02f * width) << "the fill starts at the frame's left";
    EXPECT_NEAR(bar.right - bar.left, ratio * 0.92f * width, 0.02f * width) << ratio;
  }
}

TEST_F(LookTest, NumbersPoppedTogetherStandSideBySide) {
  Open();
  // Three hits on one spot within a tenth of a second, then one well away.
  const engine::Vec3 spot{1, 0, 0};
  for (const char* text : {"-12", "-6", "-12"}) {
    Tandrel::ActionManager::PopGhostText(text, spot, 1);
    world->StepFrames(2);
  }
  Tandrel::ActionManager::PopGhostText("-6", {spot.x, spot.y - 5, 0}, 1);
  struct Shown {
    std::string text;
    float left, right, y;
    engine::Vec3 position;
  };
  std::vector<Shown> shown;
  world->StepFrames(20);  // all shrunk in
  for (Tandrel::GhostText* g : world->FindObjectsOfType<Tandrel::GhostText>()) {
    if (!g->gameObject().activeSelf()) continue;
    engine::TextMesh& mesh = *g->text;
    const engine::TextLayout& layout = mesh.layout();
    const float half = layout.width / 2;
    const engine::Vec3 a = Camera().WorldToScreenPoint(mesh.transform().TransformPoint({-half, 0, 0}));
    const engine::Vec3 b = Camera().WorldToScreenPoint(mesh.transform().TransformPoint({half, 0, 0}));
    shown.push_back({mesh.text(), std::min(a.x, b.x), std::max(a.x, b.x), a.y, g->transform().position()});
  }
  ASSERT_EQ(shown.size(), 4u);
  for (const Shown& s : shown) EXPECT_FLOAT_EQ(s.position.x, spot.x) << "each rises from where it was popped";
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const bool apart = shown[i].right <= shown[j].left || shown[j].right <= shown[i].left ||
                         std::abs(shown[i].y - shown[j].y) > 150;
      EXPECT_TRUE(apart) << shown[i].text << " and " << shown[j].text << " overlap";
    }
  const auto far = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.position.y < -3; });
  ASSERT_NE(far, shown.end());
  EXPECT_NEAR((far->left + far->right) / 2, Camera().WorldToScreenPoint({spot.x, spot.y - 5, 0}).x, 2.0f)
      << "a number with nothing beside it stays over its spot";
}

}  // namespace
