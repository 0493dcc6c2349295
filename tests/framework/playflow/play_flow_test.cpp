/*
 * Plays the game's start and end-of-level steps through scripted touches, then checks how objects
 * are placed for different device classes. The fixture builds a world with a canvas, Control lays
 * out touchable rectangles on it, and Tap steps the world until a touch has been worked through.
 * Listeners sit in the static ActionManager rather than in a world, so the fixture's destructor or
 * the test itself clears them before the next world is built.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/DeviceClass/ObjectSizeSetter.h"
#include "framework/GameEndPanel/GameEndPanel.h"
#include "framework/PlayButton/PlayButton.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"

using namespace Tandrel;
using engine::Vec2;
using engine::Vec3;

namespace {

// A phone-sized scene with a canvas, built the way the game's scene builds its controls.
class PlayFlowTest : public ::testing::Test {
 protected:
  explicit PlayFlowTest(engine::ScreenProfile screen = engine::ScreenProfile::Phone())
      : world(engine::WorldConfig{.screen = screen}) {
    RegisterFrameworkAssets(world.assetTypes());
    // The builder does nothing, so a load adds no objects. The scene is there to give the level
    // buttons something to load, and the tests watch the load count.
    world.scenes().Register("Main", 1, [](engine::World&) {});
    canvas = &world.CreateGameObject("Canvas").AddComponent<engine::Canvas>();
  }
  ~PlayFlowTest() override { ActionManager::ClearActionManagerData(); }

  // Zero anchors and pivot make r.x and r.y a plain offset from the parent's origin corner. For
  // example {390, 800, 300, 160} covers 390 to 690 across and 800 to 960 up, with its centre at
  // (540, 880). Without a parent the control goes directly on the canvas.
  engine::GameObject& Control(const char* name, engine::Rect r, engine::Transform* parent = nullptr) {
    engine::GameObject& go = world.CreateGameObject(name, parent ? parent : &canvas->transform());
    auto& rect = go.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0, 0});
    rect.SetSizeDelta({r.w, r.h});
    rect.SetAnchoredPosition({r.x, r.y});
    go.AddComponent<engine::Image>();
    return go;
  }
  // The object must carry a RectTransform, because the touch is aimed at its centre. One extra
  // frame runs after the script has finished, so effects of the release are in place when the
  // caller checks.
  void Tap(engine::GameObject& go) {
    auto& script = engine::InputSystem::Of(world)->scripted();
    script.TapNow(engine::ScreenCenter(*go.GetComponent<engine::RectTransform>()));
    while (script.busy()) world.Step();
    world.Step();
  }

  engine::World world;
  engine::Canvas* canvas = nullptr;
};

TEST_F(PlayFlowTest, PlayButtonInitialisesTheRegistryAndStartsOnTouchDownOnce) {
  engine::GameObject& button = Control("PlayButton", {390, 800, 300, 160});
  button.AddComponent<PlayButton>();
  EXPECT_NE(world.FindObjectOfType<TandrelManagers>(true), nullptr);
  // Set beforehand so that the press can be seen to clear it.
  PrefManager::SetByPass(true);
  int starts = 0;
  GameManager::Instance()->GameStart.Add([&] { ++starts; });

  auto& script = engine::InputSystem::Of(world)->scripted();
  Vec2 centre = engine::ScreenCenter(*button.GetComponent<engine::RectTransform>());
  script.PressNow(centre);
  world.Step();
  EXPECT_EQ(starts, 1);  // on the way down, before any release
  EXPECT_FALSE(button.activeSelf());
  EXPECT_FALSE(PrefManager::IsByPass());
  EXPECT_TRUE(GameManager::Instance()->ExecuteGame());

  script.ReleaseNow(centre);
  world.Step();
  // The button is inactive by now, so a full second tap at the same spot must leave the count at
  // one.
  Tap(button);
  EXPECT_EQ(starts, 1);
}

TEST_F(PlayFlowTest, WinShowsTheWinPanelAndTheButtonsChangeLevel) {
  engine::GameObject& end = world.CreateGameObject("GameEndPanel", &canvas->transform());
  auto& panel = end.AddComponent<GameEndPanel>();
  engine::GameObject& win = Control("Win", {0, 0, 1080, 1920});
  engine::GameObject& fail = Control("Fail", {0, 0, 1080, 1920});
  // The order matters: the win panel comes first and the fail panel second.
  panel.panels = {&win, &fail};
  // Being a child of the win panel, this button can be reached once GameWin has shown that panel.
  engine::GameObject& next = Control("Next", {600, 300, 300, 150}, &win.transform());
  next.AddComponent<engine::Button>();
  next.AddComponent<GameEndButtonController>().type = ButtonType::NextButton;
  world.Step();
  EXPECT_FALSE(win.activeSelf());
  EXPECT_FALSE(fail.activeSelf());

  GameManager::Instance()->GameWin();
  EXPECT_TRUE(win.activeSelf());
  EXPECT_FALSE(fail.activeSelf());

  std::vector<std::string> order;
  ActionManager::PrepareDataForNextLevel.Add([&] { order.push_back("prepare"); });
  ActionManager::OnNextLevelButtonPresssed.Add([&] { order.push_back("money reset"); });
  // The count is taken just before the tap, so the check is about the difference and not about
  // earlier loads.
  int loads = world.sceneLoadCount();
  Tap(next);
  EXPECT_EQ(order, (std::vector<std::string>{"prepare", "money reset"}));
  // A fresh store starts at level 1, so one press of the button gives 2.
  EXPECT_EQ(PrefManager::GetLevel(), 2);
  EXPECT_EQ(world.sceneLoadCount(), loads + 1);
}

TEST_F(PlayFlowTest, RetryReplaysTheSameLevel) {
  // Level 4 differs from the default of 1, so a reset would show up as well as an advance.
  PrefManager::SetLevel(4);
  engine::GameObject& retry = Control("Retry", {180, 300, 300, 150});
  retry.AddComponent<engine::Button>();
  retry.AddComponent<GameEndButtonController>().type = ButtonType::RetryButton;
  world.Step();
  int loads = world.sceneLoadCount();
  Tap(retry);
  EXPECT_EQ(PrefManager::GetLevel(), 4);
  EXPECT_EQ(world.sceneLoadCount(), loads + 1);
}

// Builds a setter the way a template does: fields first, then it wakes.
ObjectSizeSetter& MakeSetter(engine::World& world, bool setOnStart) {
  // Awake is held back until the fields are filled in. Otherwise the setter would wake with its
  // default fields and place the object from those.
  world.SuspendAwake();
  engine::GameObject& go = world.CreateGameObject("placed");
  auto& s = go.AddComponent<ObjectSizeSetter>();
  s.sizeSetterType = SizeSetterType::World;
  // The three x values differ, so the resulting position alone tells which set was chosen.
  s.lowPhonePos = {1, 0, 0};
  s.highPhonePos = {2, 0, 0};
  s.iPadPos = {3, 0, 0};
  s.iPadScale = {0.5f, 0.5f, 0.5f};
  s.setOnStart = setOnStart;
  world.ResumeAwake();
  return s;
}

TEST(ObjectSizeSetterTest, ChoosesTheSetOfTheDeviceClass) {
  struct Case {
    const char* device;
    float x;
    Vec3 scale;
  };
  const Case cases[] = {
      {"phone", 1, {1, 1, 1}},          // 16:9
      {"tall", 2, {1, 1, 1}},           // taller than 16:9
      {"tablet", 3, {0.5f, 0.5f, 0.5f}},  // 4:3 is also of the tall class: the tablet set wins
  };
  for (const Case& c : cases) {
    engine::World world(engine::WorldConfig{.screen = *engine::ScreenProfile::Parse(c.device)});
    RegisterFrameworkAssets(world.assetTypes());
    ObjectSizeSetter& s = MakeSetter(world, true);
    EXPECT_EQ(s.transform().position().x, c.x) << c.device;
    EXPECT_EQ(s.transform().localScale(), c.scale) << c.device;
    // These tests have no fixture to clean up, so the listeners are dropped here before the next
    // case builds its world.
    ActionManager::ClearActionManagerData();
  }
}

TEST(ObjectSizeSetterTest, WaitsWhenNotSetOnStart) {
  engine::World world;
  RegisterFrameworkAssets(world.assetTypes());
  ObjectSizeSetter& s = MakeSetter(world, false);
  EXPECT_EQ(s.transform().position(), Vec3{});
  // The default screen takes the low phone set, hence an x of 1.
  s.SetSize();
  EXPECT_EQ(s.transform().position().x, 1);
  ActionManager::ClearActionManagerData();
}

}  // namespace
