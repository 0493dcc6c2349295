// What a player sees of the shipped Main scene, measured on the screen: the chibi's health bar, the
// floating numbers over hits, the tutorial's ring and hints, the shop's ticket list, the toasts,
// the texts of every language, and the rating dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/chibi/chibi_template.h"
#include "content/content.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/ui/text_mesh.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/Scripts/ActionManager.h"
#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/TutorialSystem/TutorialHand.h"
#include "game/TutorialSystem/TutorialManager.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/image.h"
#include "modules/Shop/ShopTickets.h"
#include "content/ads/review_dialog.h"
#include "engine/platform/application.h"
#include "engine/ui/canvas.h"
#include "services/review/review_service.h"
#include "engine/ui/button.h"
#include "framework/GhostAndToastMessages/ToastMessage.h"
#include "sdk/NetworkConnection/NetworkErrorPanel.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "modules/Shop/ShopTypes.h"
#include "content/shipped_world.h"

namespace fs = std::filesystem;

namespace {

class LookTest : public ::testing::Test {
 protected:
  void Open(const std::string& device = "phone", const std::string& language = "English") {
    Tandrel::ActionManager::ClearActionManagerData();
    world = content_test::ShippedWorld(device, language);
    world->LoadSceneNow("Main");
    world->StepFrames(2);
  }
  ~LookTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  engine::ScriptedInput& script() { return engine::InputSystem::Of(*world)->scripted(); }
  static engine::Vec2 CentreOf(const engine::Component& c) {
    return engine::ScreenCenter(*c.gameObject().GetComponent<engine::RectTransform>());
  }
  static engine::Vec2 CentreOf(const engine::Transform& t) {
    return engine::ScreenCenter(*t.gameObject().GetComponent<engine::RectTransform>());
  }
  void Tap(engine::Vec2 at) {
    script().TapNow(at, 2);
    world->StepFrames(4);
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

// The ring's beads, as drawn: the middle of their box on the screen.
engine::Vec2 RingMiddle(const engine::Transform& ring) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const engine::Transform* bead : ring.children()) {
    const engine::Rect r = bead->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
  }
  return {(x0 + x1) / 2, (y0 + y1) / 2};
}

// Drag step and turn step: the ring stands round the point the hand shows, the trap itself when the
// step begins; the hint of each step is up, the buy step's too; the level's end sends them away.
TEST_F(LookTest, TutorialRingStandsOnTheTrapAndTheHintsLeaveForTheLevelEnd) {
  for (const char* device : {"phone", "tablet"}) {
    SCOPED_TRACE(device);
    Open(device);
    Tandrel::PrefManager::ChangeMoney(5000);
    Tap(CentreOf(*world->FindObjectOfType<Tandrel::PlayButton>()));
    auto* tutorial = world->FindObjectOfType<TutorialManager>();
    ASSERT_NE(tutorial, nullptr);
    world->StepFrames(62);
    ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::Buy);
    EXPECT_TRUE(tutorial->infoBox->activeInHierarchy()) << "the buy step's hint";
    EXPECT_FALSE(tutorial->infoText->text().empty());
    Tap(CentreOf(*tutorial->tutoHand));
    ObstacleBase* pike = tutorial->locatedObstacle.Get();
    ASSERT_NE(pike, nullptr);
    while (!tutorial->tutoHand->gameObject().activeInHierarchy()) world->StepFrames(1);
    world->StepFrames(1);
    auto ringOn = [&](const engine::Transform& trap) {
      const engine::Vec3 at = Camera().WorldToScreenPoint(trap.position());
      const engine::Vec2 ring = RingMiddle(*tutorial->focusArea);
      const float cell = std::abs(Camera().WorldToScreenPoint(trap.position() + engine::Vec3{0, 1, 0}).y - at.y);
      EXPECT_NEAR(ring.x, at.x, cell / 5);
      EXPECT_NEAR(ring.y, at.y, cell / 5);
    };
    ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::Drag);
    ringOn(pike->transform());

    // Drag the pike a little: the turn step waits for a spike, bought from its card.
    const engine::Vec3 from = Camera().WorldToScreenPoint(pike->transform().position());
    script().DragNow({from.x, from.y}, {from.x + 5, from.y + 5}, 10);
    world->StepFrames(14);
    ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::WaitingForSpike);
    for (ObstacleButton* b : world->FindObjectsOfType<ObstacleButton>())
      if (b->obstacleData->obstacleName == "Spike") Tap(CentreOf(*b));
    ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::Rotate);
    ObstacleBase* spike = nullptr;
    for (ObstacleBase* o : world->FindObjectsOfType<ObstacleBase>())
      if (o->ObstacleType() == ::ObstacleType::Spike) spike = o;
    ASSERT_NE(spike, nullptr);
    EXPECT_EQ(tutorial->tutoHand->worldPoint(), spike->transform().position());
    world->StepFrames(40);
    ringOn(spike->transform());
    EXPECT_TRUE(tutorial->infoBox->activeInHierarchy());

    Tandrel::GameManager::Instance()->GameWin();
    world->StepFrames(2);
    EXPECT_FALSE(tutorial->infoBox->activeInHierarchy()) << "no hint beside the level's end";
    EXPECT_FALSE(tutorial->tutoHand->gameObject().activeInHierarchy());
    world.reset();
  }
}

// The ticket tab opens with its list at the top: the first card's title whole inside the view, the
// scroll hint's hand gone, and no scrollbar beside a list that fits without one.
TEST_F(LookTest, TicketTabOpensAtTheTopOfItsList) {
  for (const char* device : {"phone", "tall", "tablet"}) {
    SCOPED_TRACE(device);
    Open(device);
    Tandrel::ActionManager::ActivateShopTab(ShopTabButtonTypes::Ticket);
    world->StepFrames(2);
    TicketBotArea* area = nullptr;
    for (TicketBotArea* a : world->FindObjectsOfType<TicketBotArea>())
      if (a->gameObject().activeInHierarchy()) area = a;
    ASSERT_NE(area, nullptr);
    auto* scroll = area->GetComponentInChildren<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    world->StepFrames(60 * 4);  // the hint's two sweeps are over
    engine::RectTransform* view = scroll->viewport();
    const engine::Rect v = view->ScreenRect();
    engine::Transform* first = scroll->content()->transform().children().front();
    const engine::Rect title = first->Find("Title")->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(title.y, v.y);
    EXPECT_LE(title.y + title.h, v.y + v.h + 0.5f);
    engine::Scrollbar* bar = scroll->verticalScrollbar();
    const engine::Rect content = scroll->content()->ScreenRect();
    ASSERT_NE(bar, nullptr);
    const bool drawn = bar->GetComponent<engine::Image>()->color().a > 0;
    EXPECT_EQ(drawn, content.h > v.h + 1) << "a bar only beside a list that scrolls";
    if (std::string(device) == "tall") {
      EXPECT_FALSE(drawn) << "the tall box holds the whole list";
    }
    world.reset();
  }
}

// Coins flying to the counter are drawn by the camera of overlays, over the interface: not over
// the full-screen shop nor the settings panel.
TEST_F(LookTest, NothingFliesOverTheShopOrTheSettings) {
  Open();
  engine::GameObject* overlay = world->Find("Overlay Camera");
  ASSERT_NE(overlay, nullptr);
  auto* cam = overlay->GetComponent<engine::Camera>();
  world->StepFrames(1);
  EXPECT_TRUE(cam->enabled());
  Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Start);
  world->StepFrames(1);
  EXPECT_FALSE(cam->enabled()) << "shop open";
  Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Complete);
  world->StepFrames(1);
  EXPECT_TRUE(cam->enabled());
  auto* settings = world->FindObjectOfType<Tandrel::TandrelSettingsPanel>(true);
  ASSERT_NE(settings, nullptr);
  settings->ActivatePanel(true);
  world->StepFrames(1);
  EXPECT_FALSE(cam->enabled()) << "settings open";
  settings->ActivatePanel(false);
  world->StepFrames(1);
  EXPECT_TRUE(cam->enabled());
}

// A toast never hides the button whose press it answers: the shop's WATCH AD buttons, the trap
// cards, the connection panel's retry; all along its rise, on every device.
TEST_F(LookTest, ToastsKeepClearOfTheButtonsThatRaiseThem) {
  for (const char* device : {"phone", "tall", "tablet"}) {
    SCOPED_TRACE(device);
    Open(device);
    auto* presenter = world->FindObjectOfType<Tandrel::ToastMessage>(true);
    ASSERT_NE(presenter, nullptr);
    auto overlaps = [](const engine::Rect& a, const engine::Rect& b) {
      return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto watch = [&](const std::string& what) {
      std::vector<std::pair<std::string, engine::Rect>> buttons;
      for (engine::Button* b : world->FindObjectsOfType<engine::Button>())
        if (b->gameObject().activeInHierarchy() && b->gameObject().name() != "Toast")
          buttons.push_back({b->gameObject().name(), b->gameObject().GetComponent<engine::RectTransform>()->ScreenRect()});
      ASSERT_FALSE(buttons.empty());
      Tandrel::ActionManager::ShowToastMessage("Ad is not completed!");
      for (int frame = 0; frame < 60; ++frame) {
        world->StepFrames(1);
        engine::GameObject* band = presenter->toastMessageGO.Get();
        if (!band->activeInHierarchy()) break;
        const engine::Rect toast = band->GetComponent<engine::RectTransform>()->ScreenRect();
        for (const auto& [name, b] : buttons)
          ASSERT_FALSE(overlaps(toast, b)) << what << ": " << name << ", frame " << frame << " toast " << toast.y << ".."
                                           << toast.y + toast.h << " button " << b.y << ".." << b.y + b.h << " screen "
                                           << world->screen().height;
      }
    };
    Tap(CentreOf(*world->FindObjectOfType<Tandrel::PlayButton>()));
    world->StepFrames(30);
    watch("the game screen");
    Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Start);
    world->StepFrames(2);
    watch("the shop");
    Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Complete);
    world->FindObjectOfType<Tandrel::NetworkErrorPanel>(true)->ControlPanel(true);
    world->StepFrames(2);
    watch("the connection panel");
    world.reset();
  }
}

// Every text of every screen, in every shipped language on every device: whole inside its
// rectangle, and a caption on a button on one line ("WERBUNG ANSEHEN" broke in two).
TEST_F(LookTest, EveryTextFitsInEveryLanguageOnEveryDevice) {
  std::vector<std::string> languages;
  for (const auto& entry : fs::directory_iterator(fs::path(TRAPFALL_SOURCE_DIR) / "resources/Languages"))
    languages.push_back(entry.path().stem().string());
  ASSERT_EQ(languages.size(), 4u);
  for (const std::string& language : languages)
    for (const char* device : {"phone", "tall", "tablet"}) {
      SCOPED_TRACE(language + " on " + device);
      Open(device, language);
      int checked = 0;
      auto check = [&](const char* where) {
        for (engine::Text* text : world->FindObjectsOfType<engine::Text>()) {
          // The words of the game (fitted to their rectangles), not the drawn glyphs of icons.
          if (text->text().empty() || !text->resizeTextForBestFit()) continue;
          ++checked;
          const engine::TextLayout& layout = text->layout();
          EXPECT_TRUE(layout.fits) << where << ": \"" << text->text() << "\" does not fit";
          const bool caption = text->GetComponentInParent<engine::Button>() != nullptr;
          if (caption && text->text().find('\n') == std::string::npos) {
            EXPECT_EQ(layout.lines.size(), 1u) << where << ": \"" << text->text() << "\" breaks";
          }
        }
      };
      check("start");
      Tap(CentreOf(*world->FindObjectOfType<Tandrel::PlayButton>()));
      world->StepFrames(70);
      check("play");
      auto* settings = world->FindObjectOfType<Tandrel::TandrelSettingsPanel>(true);
      settings->ActivatePanel(true);
      world->StepFrames(30);
      check("settings");
      settings->ActivatePanel(false);
      Tandrel::ActionManager::ActivateShopTab(ShopTabButtonTypes::Money);
      world->StepFrames(30);
      check("shop, money");
      Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Complete);
      Tandrel::ActionManager::ActivateShopTab(ShopTabButtonTypes::Ticket);
      world->StepFrames(30);
      check("shop, tickets");
      Tandrel::ActionManager::OnShopStatusChanged(CallbackStatus::Complete);
      world->StepFrames(2);
      Tandrel::GameManager::Instance()->GameWin();
      world->StepFrames(60);
      check("level end");
      EXPECT_GT(checked, 60);
      world.reset();
    }
}

// The rating request shows the platform's dialog over the game: a title, five stars that take a
// finger and "not now", which closes it and ends the flow.
TEST_F(LookTest, TheRatingDialogShowsStarsAndNotNow) {
  Open();
  services::ReviewService& review = services::ReviewService::Of(*world);
  review.Configure({.latency = 0.1f, .waitForPlayer = true});
  auto request = review.RequestReviewFlow();
  world->StepFrames(10);
  ASSERT_TRUE(request->info);
  auto launch = review.LaunchReviewFlow(*request->info);
  world->StepFrames(10);
  ASSERT_TRUE(review.dialogOpen());
  auto* view = world->FindObjectOfType<content::ReviewDialogView>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsShowing());
  const float scale = world->Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
  const engine::Rect screen{0, 0, static_cast<float>(world->screen().width), static_cast<float>(world->screen().height)};
  for (const char* name : {"Star 1", "Star 5", "Not Now Button", "Title"}) {
    engine::GameObject* go = world->Find(name);
    ASSERT_TRUE(go && go->activeInHierarchy()) << name;
    const engine::Rect r = go->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.x + r.w <= screen.w && r.y + r.h <= screen.h) << name;
    if (std::string(name) != "Title") {
      EXPECT_GE(std::min(r.w, r.h) / scale, 129.5f) << name << " takes a finger";
    }
  }
  Tap(engine::ScreenCenter(*world->Find("Not Now Button")->GetComponent<engine::RectTransform>()));
  EXPECT_FALSE(review.dialogOpen());
  EXPECT_EQ(review.lastAnswer(), 0);
  EXPECT_TRUE(launch->isDone);
  world->StepFrames(2);
  EXPECT_FALSE(view->IsShowing());
}

// The settings' RATE US opens the store page the shipped backend document names: an address the
// safe opener takes ("test", the built-in default, is none and always answered "Try again later").
TEST(RateUsLinkTest, TheShippedStoreLinkIsOneTheOpenerTakes) {
  std::ifstream in(fs::path(TRAPFALL_SOURCE_DIR) / "resources/backend/RemoteConfig.json");
  const nlohmann::json document = nlohmann::json::parse(in);
  const std::string link = document.at("rate_us_link_drd").get<std::string>();
  EXPECT_TRUE(engine::Application::IsOpenableUrl(link)) << link;
  EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
}

}  // namespace
