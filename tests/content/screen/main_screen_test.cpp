#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/CoffeeBreak/InterstitialCoffeeBreak.h"
#include "ads/Scripts/BannerCanvas.h"
#include "ads/Scripts/InterstitialListener.h"
#include "ads/Scripts/MediationManager.h"
#include "content/content.h"
#include "content/ui/trap_panel.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"
#include "framework/GameEndPanel/GameEndPanel.h"
#include "framework/MoneyDisplay/CanvasManager.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/UI/ObstacleButton.h"
#include "game/Scripts/UI/ScrollArea.h"
#include "game/TutorialSystem/TutorialHand.h"
#include "game/TutorialSystem/TutorialManager.h"

namespace fs = std::filesystem;

namespace {

using Tandrel::PrefManager;

// The shipped Main scene on a device profile, played through scripted touches.
class MainScreenTest : public ::testing::Test {
 protected:
  void Open(const std::string& device = "phone", bool pastTutorial = false) {
    Tandrel::ActionManager::ClearActionManagerData();
    engine::WorldConfig config;
    config.resourcesDir = fs::path(TRAPFALL_SOURCE_DIR) / "resources";
    config.screen = *engine::ScreenProfile::Parse(device);
    world = std::make_unique<engine::World>(config);
    content::Register(*world);
    if (pastTutorial) {
      for (int i = 0; i < 3; ++i) PrefManager::IncrementTutoIndex();
      PrefManager::TutorialCompleted();
    }
    world->LoadSceneNow("Main");
    world->StepFrames(2);
  }
  ~MainScreenTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  engine::ScriptedInput& script() { return engine::InputSystem::Of(*world)->scripted(); }
  static engine::Vec2 CentreOf(const engine::Component& c) {
    return engine::ScreenCenter(*c.gameObject().GetComponent<engine::RectTransform>());
  }
  void Tap(engine::Vec2 at) {
    script().TapNow(at, 2);
    world->StepFrames(4);
  }
  void PressPlay() {
    auto* play = world->FindObjectOfType<Tandrel::PlayButton>();
    ASSERT_NE(play, nullptr);
    Tap(CentreOf(*play));
  }
  Tandrel::GameEndButtonController* EndButton(Tandrel::ButtonType type) {
    for (auto* b : world->FindObjectsOfType<Tandrel::GameEndButtonController>())
      if (b->type == type) return b;
    return nullptr;
  }

  std::unique_ptr<engine::World> world;
};

TEST_F(MainScreenTest, PlayShowsTheTrapRowAndStartsTheTutorialOnce) {
  Open();
  auto* area = world->FindObjectOfType<ScrollArea>();
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->visual->activeSelf());
  EXPECT_EQ(area->obstacleButtons.size(), 7u);
  auto* canvas = world->FindObjectOfType<CanvasManager>();
  EXPECT_EQ(canvas->levelText->text(), "Lv.1");
  EXPECT_EQ(canvas->moneyText->text(), "50") << "a fresh game's start money";
  auto* play = world->FindObjectOfType<Tandrel::PlayButton>();
  const engine::Vec2 at = CentreOf(*play);
  // Two fingers on Play at once start one game.
  int starts = 0;
  Tandrel::GameManager::Instance()->GameStart.Add([&] { ++starts; });
  script().TapNow(at, 2, 0);
  script().TapNow(at + engine::Vec2{30, 0}, 2, 1);
  world->StepFrames(4);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(area->visual->activeSelf());
  for (auto& b : area->obstacleButtons) EXPECT_FALSE(b->buttonText->text().empty());
  auto* tutorial = world->FindObjectOfType<TutorialManager>();
  ASSERT_NE(tutorial, nullptr);
  world->StepFrames(70);
  EXPECT_EQ(tutorial->phase(), TutorialManager::Phase::Buy);
}

TEST_F(MainScreenTest, TutorialHandBuysThePikeAndItLandsOnTheField) {
  Open();
  PressPlay();
  world->StepFrames(70);
  auto* tutorial = world->FindObjectOfType<TutorialManager>();
  ASSERT_TRUE(tutorial->tutoHand->gameObject().activeInHierarchy());
  Tap(CentreOf(*tutorial->tutoHand));
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 1);
  EXPECT_EQ(PrefManager::GetMoney(), 0) << "the pike's price, paid from the start money";
  EXPECT_EQ(world->FindObjectsOfType<ObstacleBase>().size(), 1u);
  // The press pulses of the hand and of the button itself settle back to the card's own size.
  world->StepFrames(30);
  for (auto* b : world->FindObjectsOfType<ObstacleButton>())
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 1) << b->gameObject().name();
}

// In the buy step the darkening panel covers the trap row; the hand stands over the pike card and
// every part of that card buys, also what lies outside the hand's own rectangle.
TEST_F(MainScreenTest, EveryPartOfThePikeCardAnswersInTheBuyStep) {
  struct Case {
    const char* where;
    // a point of the card: 0..1 across and up from its bottom-left corner
    engine::Vec2 at;
    bool buys;
  } cases[] = {
      {"the lower edge of its price strip", {0.5f, 0.06f}, true},
      {"its bottom-left corner", {0.04f, 0.04f}, true},
      {"its top-right corner", {0.96f, 0.96f}, true},
      {"the next card's price strip", {1.5f, 0.2f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Open();
    PressPlay();
    world->StepFrames(70);
    auto* tutorial = world->FindObjectOfType<TutorialManager>();
    ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::Buy);
    auto* pike = tutorial->buttonPos->gameObject().GetComponent<engine::RectTransform>();
    const engine::Rect card = pike->ScreenRect();
    Tap({card.x + card.w * c.at.x, card.y + card.h * c.at.y});
    EXPECT_EQ(PrefManager::GetTutorialIndex(), c.buys ? 1 : 0);
    EXPECT_EQ(world->FindObjectsOfType<ObstacleBase>().size(), c.buys ? 1u : 0u);
    world.reset();
  }
}

TEST_F(MainScreenTest, WinPanelsNextMovesOnOneLevelEvenWithTwoFingers) {
  Open();
  PressPlay();
  Tandrel::GameManager::Instance()->GameWin();
  world->StepFrames(2);
  auto* next = EndButton(Tandrel::ButtonType::NextButton);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(next->gameObject().activeInHierarchy());
  auto* canvas = world->FindObjectOfType<CanvasManager>();
  EXPECT_TRUE(canvas->confetti->activeSelf());
  const engine::Vec2 at = CentreOf(*next);
  script().TapNow(at, 2, 0);
  script().TapNow(at + engine::Vec2{20, 0}, 2, 1);
  world->StepFrames(6);
  EXPECT_EQ(PrefManager::GetLevel(), 2);
  auto* fresh = world->FindObjectOfType<CanvasManager>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->levelText->text(), "Lv.2");
  EXPECT_NE(world->FindObjectOfType<Tandrel::PlayButton>(), nullptr) << "a fresh scene waits for Play";
}

// The interstitial clock runs out while a finger holds NEXT down: the coffee break waits for the
// finger, NEXT goes on to the next level, and the break then comes over the fresh scene.
TEST_F(MainScreenTest, ACoffeeBreakDueDuringANextPressWaitsAndThePressGoesThrough) {
  Open();
  PressPlay();
  // The tutorial's buy step, which darkens the whole screen, is done.
  world->StepFrames(70);
  Tap(CentreOf(*world->FindObjectOfType<TutorialManager>()->tutoHand));
  for (int i = 0; i < 900 && !Tandrel::MediationManager::Instance()->IsInterstitialReady(); ++i) world->StepFrames(1);
  ASSERT_TRUE(Tandrel::MediationManager::Instance()->IsInterstitialReady());
  Tandrel::GameManager::Instance()->GameWin();
  world->StepFrames(2);
  auto breakShowing = [&] {
    auto* coffeeBreak = world->FindObjectOfType<Tandrel::InterstitialCoffeeBreak>();
    return coffeeBreak && coffeeBreak->dimeBG && coffeeBreak->dimeBG->activeInHierarchy();
  };
  ASSERT_FALSE(breakShowing());
  auto* clock = Tandrel::InterstitialListener::Instance();
  clock->interstitialWaitTime = 1;
  clock->StartInterTimer();
  script().TapNow(CentreOf(*EndButton(Tandrel::ButtonType::NextButton)), 90);
  world->StepFrames(80);
  EXPECT_FALSE(breakShowing()) << "the period is over, but a finger is down";
  EXPECT_EQ(PrefManager::GetLevel(), 1);
  world->StepFrames(14);
  EXPECT_EQ(PrefManager::GetLevel(), 2) << "the release pressed NEXT";
  EXPECT_EQ(world->FindObjectOfType<CanvasManager>()->levelText->text(), "Lv.2");
  EXPECT_TRUE(breakShowing()) << "the break came once the finger had lifted";
}

// A level won in the middle of a tutorial step: the win panel shows over the hand, the hint and
// the darkening, and a press on the panel where the hand stands stays the panel's.
TEST_F(MainScreenTest, AWinInTheMiddleOfATutorialStepShowsItsPanelOverTheTutorial) {
  // Whether everything drawn of `under` comes before everything drawn of `over`.
  auto drawnUnder = [&](const engine::GameObject& under, const engine::GameObject& over) {
    const auto& items = engine::UiSystem::Of(*world)->drawList().items();
    auto of = [](const engine::UiDrawItem& item, const engine::GameObject& branch) {
      auto* c = dynamic_cast<engine::Component*>(engine::Object::Resolve(item.source));
      return c && c->transform().IsChildOf(branch.transform());
    };
    int lastUnder = -1, firstOver = static_cast<int>(items.size());
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      if (of(items[i], under)) lastUnder = i;
      if (of(items[i], over)) firstOver = std::min(firstOver, i);
    }
    EXPECT_LT(firstOver, static_cast<int>(items.size())) << over.name() << " is drawn";
    return lastUnder < firstOver;
  };
  for (auto step : {TutorialManager::Phase::Buy, TutorialManager::Phase::Drag}) {
    SCOPED_TRACE(step == TutorialManager::Phase::Buy ? "buy step" : "drag step");
    Open();
    PressPlay();
    world->StepFrames(70);
    auto* tutorial = world->FindObjectOfType<TutorialManager>();
    ASSERT_NE(tutorial, nullptr);
    TutorialHand& hand = *tutorial->tutoHand;
    if (step == TutorialManager::Phase::Drag) {
      Tap(CentreOf(hand));
      world->StepFrames(70);
    }
    ASSERT_EQ(tutorial->phase(), step);
    ASSERT_TRUE(hand.gameObject().activeInHierarchy());
    const int index = PrefManager::GetTutorialIndex();
    const size_t traps = world->FindObjectsOfType<ObstacleBase>().size();

    Tandrel::GameManager::Instance()->GameWin();
    world->StepFrames(2);
    engine::GameObject& win = *world->FindObjectOfType<Tandrel::GameEndPanel>()->panels[0];
    ASSERT_TRUE(win.activeInHierarchy());
    EXPECT_TRUE(drawnUnder(hand.gameObject(), win));
    EXPECT_TRUE(drawnUnder(*tutorial->tutorialPanel, win));
    EXPECT_TRUE(drawnUnder(*tutorial->infoBox, win));

    if (step == TutorialManager::Phase::Buy) {
      // The hand stands over the pike card, under the panel's dimming.
      Tap(CentreOf(hand));
      EXPECT_EQ(PrefManager::GetTutorialIndex(), index) << "the hand under the panel took the press";
      EXPECT_EQ(world->FindObjectsOfType<ObstacleBase>().size(), traps);
    }
    Tap(CentreOf(*EndButton(Tandrel::ButtonType::NextButton)));
    world->StepFrames(2);
    EXPECT_EQ(PrefManager::GetLevel(), 2);
    world.reset();
  }
}

TEST_F(MainScreenTest, RetryReplaysTheSameLevel) {
  Open();
  PressPlay();
  Tandrel::GameManager::Instance()->GameWin();
  world->StepFrames(2);
  Tap(CentreOf(*EndButton(Tandrel::ButtonType::RetryButton)));
  world->StepFrames(2);
  EXPECT_EQ(PrefManager::GetLevel(), 1);
  EXPECT_NE(world->FindObjectOfType<Tandrel::PlayButton>(), nullptr);
}

TEST_F(MainScreenTest, TouchesOffTheScreenAndDuringALoadAreHarmless) {
  Open();
  script().TapNow({-50, 300});
  script().TapNow({5000, 5000}, 1, 1);
  world->StepFrames(4);
  EXPECT_NE(world->FindObjectOfType<Tandrel::PlayButton>(), nullptr);
  PressPlay();
  Tandrel::GameManager::Instance()->RestartLevel();
  // The scene is rebuilt at the end of the next frame; a tap lands across the load.
  script().TapNow({540, 960}, 3);
  world->StepFrames(6);
  EXPECT_EQ(world->activeSceneName(), "Main");
  EXPECT_EQ(PrefManager::GetLevel(), 1);
}

// Where the camera shows a cell: its tile and frame, and so the trap it holds.
engine::Rect OnScreen(const engine::Camera& cam, const CellController& cell) {
  engine::Rect shown{1e9f, 1e9f, 0, 0};
  float right = -1e9f, top = -1e9f;
  for (engine::Transform* part : cell.transform().children()) {
    const engine::Vec3 centre = part->position(), half = part->localScale() * 0.5f;
    for (float dx : {-half.x, half.x})
      for (float dy : {-half.y, half.y})
        for (float dz : {-half.z, half.z}) {
          const engine::Vec3 p = cam.WorldToScreenPoint(centre + engine::Vec3{dx, dy, dz});
          shown.x = std::min(shown.x, p.x);
          shown.y = std::min(shown.y, p.y);
          right = std::max(right, p.x);
          top = std::max(top, p.y);
        }
  }
  shown.w = right - shown.x;
  shown.h = top - shown.y;
  return shown;
}

// Touch targets and text sizes, on every device profile.
class MainScreenLayoutTest : public MainScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainScreenLayoutTest, ControlsAreBigEnoughTextsReadableAndInsideTheSafeArea) {
  Open(GetParam());
  PressPlay();
  auto* canvas = world->FindObjectOfType<CanvasManager>()->canvas();
  const float scale = canvas->scaleFactor();
  const engine::Rect safe = world->screen().safeArea;
  for (auto* button : world->FindObjectsOfType<engine::Button>()) {
    const engine::Rect r = button->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_GE(r.w / scale, 130 - 0.5f) << button->gameObject().name();
    EXPECT_GE(r.h / scale, 130 - 0.5f) << button->gameObject().name();
  }
  for (auto* text : world->FindObjectsOfType<engine::Text>()) {
    if (text->text().empty()) continue;
    EXPECT_GE(text->resolvedFontSize(), 40 - 0.01f) << text->gameObject().name() << " \"" << text->text() << "\"";
    const engine::Rect r = text->rectTransform()->ScreenRect();
    EXPECT_GE(r.y + 0.5f, safe.y) << text->gameObject().name();
    EXPECT_LE(r.y + r.h - 0.5f, safe.y + safe.h) << text->gameObject().name();
  }
  for (auto* b : world->FindObjectsOfType<ObstacleButton>())
    EXPECT_GE(b->buttonText->resolvedFontSize(), 48) << "numbers on buttons";
}

// At rest the trap row shows whole cards and a narrow peek of the next one, whose words all lie
// beyond the row's edge: no card is cut through its text.
TEST_P(MainScreenLayoutTest, TheTrapRowShowsWholeCardsAndAPeekWithoutAWordOfIt) {
  Open(GetParam());
  PressPlay();
  world->StepFrames(2);
  const float scale = world->FindObjectOfType<CanvasManager>()->canvas()->scaleFactor();
  auto* viewport = world->FindObjectOfType<engine::ScrollRect>()->viewport();
  ASSERT_NE(viewport, nullptr);
  const engine::Rect view = viewport->ScreenRect();
  int whole = 0, peeks = 0;
  for (auto* b : world->FindObjectsOfType<ObstacleButton>()) {
    const engine::Rect card = b->GetComponent<engine::RectTransform>()->ScreenRect();
    const float shown = std::min(card.x + card.w, view.x + view.w) - std::max(card.x, view.x);
    if (shown >= card.w - 0.5f) {
      ++whole;
      continue;
    }
    if (shown <= 0) continue;
    ++peeks;
    const std::string kind = b->obstacleData->obstacleName;
    EXPECT_GE(shown / scale, 20) << kind << ": a peek one can see";
    EXPECT_LE(shown / scale, content::ui::kTrapRowPeek + 1) << kind;
    for (auto* text : b->gameObject().GetComponentsInChildren<engine::Text>()) {
      if (text->text().empty() || !text->gameObject().activeInHierarchy()) continue;
      const engine::Rect box = text->rectTransform()->ScreenRect();
      const float inkLeft = box.x + (box.w - text->layout().width * scale) / 2;
      EXPECT_GT(inkLeft, view.x + view.w) << kind << " \"" << text->text() << "\" is cut by the row's edge";
    }
  }
  EXPECT_GE(whole, std::string(GetParam()) == "tablet" ? 4 : 3);
  EXPECT_EQ(peeks, 1);
}

// The tutorial's hint (drag step, with the banner up, so the lower bands stand as high as they go)
// covers nothing of the screen a player uses or watches: no bar or button, no cell of the field,
// not the drop point nor the trash can; and every language's hints for the box fit it.
TEST_P(MainScreenLayoutTest, TheTutorialHintCoversNoControlAndNoPartOfTheField) {
  Open(GetParam());
  PressPlay();
  auto bannerUp = [&] {
    Tandrel::BannerCanvas* banner = Tandrel::BannerCanvas::instance.Get();
    return banner && banner->bannerArea && banner->bannerArea->gameObject().activeInHierarchy();
  };
  for (int i = 0; i < 900 && !bannerUp(); ++i) world->StepFrames(1);
  ASSERT_TRUE(bannerUp());
  auto* tutorial = world->FindObjectOfType<TutorialManager>();
  Tap(CentreOf(*tutorial->tutoHand));
  world->StepFrames(70);
  ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::Drag);
  engine::GameObject* hint = tutorial->infoBox.Get();
  ASSERT_TRUE(hint && hint->activeInHierarchy());

  const float scale = world->FindObjectOfType<CanvasManager>()->canvas()->scaleFactor();
  const engine::Rect box = hint->GetComponent<engine::RectTransform>()->ScreenRect();
  auto overlaps = [&](const engine::Rect& r) {
    return box.x < r.x + r.w && r.x < box.x + box.w && box.y < r.y + r.h && r.y < box.y + box.h;
  };
  const engine::Rect safe = world->screen().safeArea;
  EXPECT_TRUE(box.x >= safe.x && box.y >= safe.y && box.x + box.w <= safe.x + safe.w && box.y + box.h <= safe.y + safe.h);
  // Every band and button of the game screen.
  engine::Transform* screenSafe = world->FindObjectOfType<CanvasManager>()->transform().Find("Safe Area");
  ASSERT_NE(screenSafe, nullptr);
  int controls = 0;
  for (engine::Transform* child : screenSafe->children()) {
    auto* rect = child->gameObject().GetComponent<engine::RectTransform>();
    if (!rect || !child->gameObject().activeInHierarchy()) continue;
    const engine::Rect r = rect->ScreenRect();
    if (r.w < 20 * scale || r.h < 20 * scale) continue;
    ++controls;
    EXPECT_FALSE(overlaps(r)) << child->gameObject().name();
  }
  EXPECT_GE(controls, 6) << "the bars, panels and buttons of the screen were found";
  // The field: every cell as the camera shows its tile and frame.
  auto* cam = engine::Camera::main();
  int cells = 0;
  for (auto* cell : world->FindObjectsOfType<CellController>()) {
    ++cells;
    EXPECT_FALSE(overlaps(OnScreen(*cam, *cell))) << "cell " << cell->GridId();
  }
  ASSERT_GT(cells, 0);
  // Where the chibis let go and where traps are sold, with room for a chibi or a can around.
  for (const char* name : {"Drop Point", "Trash Can"}) {
    engine::GameObject* object = world->Find(name);
    ASSERT_NE(object, nullptr) << name;
    const engine::Vec3 p = cam->WorldToScreenPoint(object->transform().position());
    const float around = 40 * scale;
    EXPECT_FALSE(overlaps({p.x - around, p.y - around, 2 * around, 2 * around})) << name;
  }

  engine::Text* text = tutorial->infoText.Get();
  for (const auto& entry : fs::directory_iterator(fs::path(TRAPFALL_SOURCE_DIR) / "resources/Languages")) {
    std::ifstream in(entry.path());
    const nlohmann::json texts = nlohmann::json::parse(in);
    for (const char* key : {"TUTORIAL_LOCATE_TEXT", "TUTORIAL_ROTATE_TEXT"}) {
      if (!texts.contains(key)) continue;
      text->SetText(texts[key].get<std::string>());
      const engine::TextLayout& layout = text->layout();
      EXPECT_TRUE(layout.fits) << entry.path().stem() << " " << key;
      EXPECT_GE(text->resolvedFontSize(), 40 - 0.01f) << entry.path().stem() << " " << key;
      // Lines of even length: a short word alone on a line reads as a stray.
      for (const engine::TextLine& line : layout.lines)
        EXPECT_GE(line.width, layout.width * 0.5f) << entry.path().stem() << " " << key << ": a line of a few letters";
    }
  }
}

// Before play the field shows every trap a resumed level holds: the play button covers no cell.
TEST_P(MainScreenLayoutTest, ThePlayButtonLeavesTheWholeFieldInView) {
  Open(GetParam());
  auto* play = world->FindObjectOfType<Tandrel::PlayButton>();
  ASSERT_TRUE(play && play->gameObject().activeInHierarchy());
  const engine::Rect button = play->GetComponent<engine::RectTransform>()->ScreenRect();
  auto* cam = engine::Camera::main();
  int cells = 0;
  for (auto* cell : world->FindObjectsOfType<CellController>()) {
    ++cells;
    const engine::Rect r = OnScreen(*cam, *cell);
    EXPECT_FALSE(button.x < r.x + r.w && r.x < button.x + button.w && button.y < r.y + r.h && r.y < button.y + button.h)
        << "cell " << cell->GridId();
  }
  EXPECT_GT(cells, 0);
}

// The first banner of a session loads a few seconds into the level: nothing the player may be
// reaching for moves when it comes.
TEST_P(MainScreenLayoutTest, NothingMovesWhenTheFirstBannerArrives) {
  Open(GetParam());
  auto bannerUp = [&] {
    Tandrel::BannerCanvas* banner = Tandrel::BannerCanvas::instance.Get();
    return banner && banner->bannerArea && banner->bannerArea->gameObject().activeInHierarchy();
  };
  ASSERT_FALSE(bannerUp());
  auto* play = world->FindObjectOfType<Tandrel::PlayButton>();
  ASSERT_NE(play, nullptr);
  const engine::Rect before = play->GetComponent<engine::RectTransform>()->ScreenRect();
  for (int i = 0; i < 900 && !bannerUp(); ++i) world->StepFrames(1);
  ASSERT_TRUE(bannerUp());
  world->StepFrames(2);
  const engine::Rect after = play->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.x, before.x);
}

// A swipe that ends between two cards settles on whole cards: no card is left cut through at
// either edge, whatever the swipe's length (a peek at the row's far end is the only part-card).
TEST_P(MainScreenLayoutTest, ASwipeOfTheTrapRowSettlesOnWholeCards) {
  Open(GetParam(), /*pastTutorial=*/true);
  PressPlay();
  // The row's pulse at play is over.
  world->StepFrames(40);
  const float scale = world->FindObjectOfType<CanvasManager>()->canvas()->scaleFactor();
  auto* row = world->FindObjectOfType<engine::ScrollRect>();
  const engine::Rect view = row->viewport()->ScreenRect();
  const float y = view.y + view.h * 0.5f;
  for (float share : {0.15f, 0.3f, 0.45f, 0.6f, 0.85f, -0.4f}) {
    const float from = view.x + view.w * (share > 0 ? 0.9f : 0.1f);
    script().DragNow({from, y}, {from - share * view.w, y}, 12);
    world->StepFrames(14 + 30);
    ASSERT_FALSE(row->dragging());
    for (auto* b : world->FindObjectsOfType<ObstacleButton>()) {
      const engine::Rect card = b->GetComponent<engine::RectTransform>()->ScreenRect();
      const float shown = std::min(card.x + card.w, view.x + view.w) - std::max(card.x, view.x);
      if (shown <= 0 || shown >= card.w - 0.5f) continue;
      EXPECT_LE(shown / scale, content::ui::kTrapRowPeek + 1)
          << b->obstacleData->obstacleName << " cut after a swipe of " << share << " of the row";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, MainScreenLayoutTest, ::testing::Values("phone", "tall", "tablet"));

}  // namespace
