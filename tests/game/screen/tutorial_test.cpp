#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/ui/text.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/Obstacle.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/TutorialSystem/TutorialHand.h"
#include "game/TutorialSystem/TutorialManager.h"
#include "game/screen/screen_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using Tandrel::ActionManager;
using Tandrel::PrefManager;

// The tutorial over a field of four cells, with a stand-in spawner on the hub.
class TutorialTest : public screentest::ScreenFixture {
 protected:
  // The camera must exist before OnScreen is used, as Camera::main finds it by its tag.
  TutorialTest() {
    engine::GameObject& cam = world->CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>().SetOrthographic(true);
    cam.GetComponent<engine::Camera>()->SetOrthographicSize(10);
    cam.transform().SetPosition({0, 0, -20});
    for (int i = 0; i < 4; ++i) {
      engine::GameObject& go = world->CreateGameObject("Cell " + std::to_string(i));
      // The cells stand in a row at x = -3, -1, 1 and 3; the tests compare the hand's position
      // with these.
      go.transform().SetPosition({-3.0f + 2.0f * i, 0, 0});
      auto& cell = go.AddComponent<CellController>();
      cell.Init(i);
      cells.push_back(&cell);
    }
    ActionManager::GetCellList.Set([this] { return &cells; });
    ActionManager::SpawnedObstacleCount.Set([this] { return Placed(); });
    // Stands in for the buy button: it logs the kind and places the trap at once, within the same
    // call, and no money is involved.
    ActionManager::OnTutorialButtonClicked.Add([this](ObstacleType type, bool) {
      tutorialBuys.push_back(type);
      Spawn(type);
    });
    // A count instead of a flag, so that a second completion would show.
    ActionManager::OnTutorialCompleted.Add([this] { ++completed; });
  }

  // Each taken cell adds 1, as HasObstacle converts from bool.
  int Placed() const {
    int n = 0;
    for (CellController* c : cells) n += c->HasObstacle();
    return n;
  }
  // A trap on the first free cell (or the given one), announced as the spawner does.
  ObstacleBase* Spawn(ObstacleType type, int cellIndex = -1, bool announce = true) {
    auto& data = datas.emplace_back(std::make_unique<ObstacleDataSO>());
    data->obstacleType = type;
    // Awake waits until obstacleData is set, so the obstacle does not wake without its kind.
    world->SuspendAwake();
    engine::GameObject& go = world->CreateGameObject(ToString(type));
    auto& obstacle = go.AddComponent<Obstacle>();
    obstacle.obstacleData = data.get();
    world->ResumeAwake();
    CellController* cell = cellIndex >= 0 ? cells[static_cast<size_t>(cellIndex)] : nullptr;
    for (size_t i = 0; !cell && i < cells.size(); ++i)
      if (!cells[i]->HasObstacle()) cell = cells[i];
    // The trap takes its cell before it is announced, so a listener looking for a free cell
    // already sees this one as taken.
    cell->LocateObstacle(&obstacle, false);
    // Without the announcement the trap counts as one that was there before the tutorial began.
    if (announce && ActionManager::OnObstacleSpawned) ActionManager::OnObstacleSpawned(&obstacle);
    return &obstacle;
  }

  // Must run before any helper that reads tutorial or hand, as both are null until then.
  void BuildTutorial() {
    engine::Canvas& canvas = MakeCanvas();
    world->SuspendAwake();
    // Only a rectangle with no Button on it: the tutorial needs its position, and the purchase
    // goes through the hub.
    engine::RectTransform& button = engine::CreateUiObject("Pike Button", &canvas.transform());
    button.SetSizeDelta({250, 300});
    button.SetAnchoredPosition({-300, -700});
    engine::GameObject& holder = world->CreateGameObject("Tutorial");
    tutorial = &holder.AddComponent<TutorialManager>();
    tutorial->buttonPos = &button.transform();
    tutorial->tutorialStepMessages = {{TutorialStep::LocateStep, "Drag it"}, {TutorialStep::RotateStep, "Turn it"}};
    engine::RectTransform& panel = engine::CreateUiObject("Panel", &canvas.transform());
    panel.gameObject().SetActive(false);
    tutorial->tutorialPanel = &panel.gameObject();
    engine::RectTransform& info = engine::CreateUiObject("Info", &canvas.transform());
    tutorial->infoText = &engine::CreateUiObject("Text", &info.transform()).gameObject().AddComponent<engine::Text>();
    info.gameObject().SetActive(false);
    tutorial->infoBox = &info.gameObject();
    engine::RectTransform& handRect = engine::CreateUiObject("Hand", &canvas.transform());
    handRect.SetSizeDelta({200, 200});
    handRect.gameObject().AddComponent<engine::Image>();
    hand = &handRect.gameObject().AddComponent<TutorialHand>();
    hand->canvasRectTransform = canvas.rectTransform();
    engine::RectTransform& ring = engine::CreateUiObject("Ring", &handRect.transform());
    // A scale of 2 instead of 1 shows that the ring grows and shrinks relative to its own size and
    // not to a fixed one.
    ring.transform().SetLocalScale({2, 2, 2});
    tutorial->focusArea = &ring.transform();
    tutorial->tutoHand = hand;
    world->ResumeAwake();
    // Switched off only after ResumeAwake, so that the hand is still active when its Awake runs.
    handRect.gameObject().SetActive(false);
    world->StepFrames(1);
  }
  void StartGame() { Tandrel::GameManager::Instance()->GameStart(); }
  bool HandShown() const { return hand->gameObject().activeSelf(); }
  bool PanelShown() const { return tutorial->tutorialPanel->activeSelf(); }
  bool InfoShown() const { return tutorial->infoBox->activeSelf(); }
  Vec2 HandOnScreen() const { return engine::ScreenCenter(*hand->gameObject().GetComponent<engine::RectTransform>()); }
  // Projects a world point through the main camera and drops the depth, giving the same kind of
  // point as HandOnScreen.
  Vec2 OnScreen(Vec3 world) const {
    Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Taps wherever the hand is at this moment, so it makes sense only while the hand is shown; the
  // frames after it let the tap finish.
  void PressHand() {
    script().TapNow(HandOnScreen(), 2);
    world->StepFrames(4);
  }

  std::vector<CellController*> cells;
  std::vector<std::unique_ptr<ObstacleDataSO>> datas;
  std::vector<ObstacleType> tutorialBuys;
  int completed = 0;
  TutorialManager* tutorial = nullptr;
  TutorialHand* hand = nullptr;
};

TEST_F(TutorialTest, WalksThroughBuyingDraggingAndTurning) {
  BuildTutorial();
  StartGame();
  // 0.9 s is just short of the one-second delay, and the 0.2 s that follow take the total to 1.1
  // s, just past it.
  Seconds(0.9f);
  EXPECT_FALSE(HandShown());
  Seconds(0.2f);
  ASSERT_TRUE(HandShown()) << "the buy step begins a second after the start";
  EXPECT_TRUE(PanelShown());
  const Vec2 button = engine::ScreenCenter(*tutorial->buttonPos->gameObject().GetComponent<engine::RectTransform>());
  // The hand's local position is relative to the canvas, so it is turned into a screen point
  // before it is compared with the button.
  const Vec2 handAt = hand->canvasRectTransform->LocalToScreenPoint(
      {hand->transform().localPosition().x, hand->transform().localPosition().y});
  EXPECT_NEAR(handAt.x, button.x, 1);
  EXPECT_NEAR(handAt.y, button.y, 1);
  // The ring starts at 2 * 10 = 20 and is already shrinking by now. The check expects 16 give or
  // take 5, so anything from 11 to 21 passes.
  EXPECT_NEAR(tutorial->focusArea->localScale().x, 2 * 10 * 0.8f, 5) << "the ring starts ten times its size";
  Seconds(0.5f);
  EXPECT_NEAR(tutorial->focusArea->localScale().x, 2, 1e-3);

  // Buy step: pressing the hand buys the first pike for the player.
  PressHand();
  EXPECT_EQ(tutorialBuys, std::vector<ObstacleType>{ObstacleType::Pike});
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 1);
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(PanelShown());
  ObstacleBase* pike = cells[0]->GetLocatedObstacle();
  ASSERT_NE(pike, nullptr);

  // Drag step: the hand runs from the pike towards the last free cell.
  Seconds(1.05f);
  ASSERT_TRUE(HandShown());
  EXPECT_TRUE(InfoShown());
  EXPECT_EQ(tutorial->infoText->text(), "Drag it");
  EXPECT_EQ(tutorial->locatedObstacle.Get(), pike);
  const Vec2 start = HandOnScreen();
  Seconds(0.5f);
  const Vec2 late = HandOnScreen();
  const Vec2 lastFree = OnScreen(cells[3]->transform().position());
  // The pike is at x = -3 and the last free cell at x = 3, so half a second into the run the hand
  // must be nearer to that cell than at the start.
  EXPECT_LT(std::abs(late.x - lastFree.x), std::abs(start.x - lastFree.x));
  // The change of state alone ends the step; no touch is played here.
  pike->SetState(ObstacleState::Dragging);
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 2);
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(InfoShown());

  // Rotate step: another pike changes nothing; the first spike gets the hand.
  Spawn(ObstacleType::Pike);
  world->StepFrames(2);
  EXPECT_FALSE(HandShown());
  // Cells 0 and 1 hold pikes, so the spike lands in cell 2.
  ObstacleBase* spike = Spawn(ObstacleType::Spike);
  world->StepFrames(2);
  ASSERT_TRUE(HandShown());
  EXPECT_EQ(tutorial->infoText->text(), "Turn it");
  const Vec2 spikeOnScreen = OnScreen(spike->transform().position());
  EXPECT_NEAR(HandOnScreen().x, spikeOnScreen.x, 120);
  PressHand();
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 3);
  EXPECT_TRUE(PrefManager::IsTutorialPlayed());
  // The index moves on with the press, but the completion event follows a moment later, within
  // 0.15 s.
  EXPECT_EQ(completed, 0);
  Seconds(0.15f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(world->FindObjectOfType<TutorialManager>(true), nullptr) << "the tutorial removes itself";
}

// A trap bought during the drag step lands on the cell the hand runs to: the hand then runs to
// the last cell still free, and a trap landing elsewhere leaves its way as it is.
TEST_F(TutorialTest, ATrapBoughtOntoTheDragTargetSendsTheHandToAFreeCell) {
  ObstacleBase* pike = Spawn(ObstacleType::Pike, 0, false);
  PrefManager::IncrementTutoIndex();
  BuildTutorial();
  StartGame();
  // Two delays of a second pass before the drag step, one after the start and one before the hand
  // appears, each with 0.05 s to spare.
  Seconds(1.05f + 1.05f);
  ASSERT_EQ(tutorial->phase(), TutorialManager::Phase::Drag);
  ASSERT_EQ(tutorial->locatedObstacle.Get(), pike);
  // The farthest the hand gets along the row over a whole run (it starts again every second).
  auto farthest = [&] {
    // The maximum over the frames is kept because the hand jumps back to the trap at each restart,
    // so a single reading could fall anywhere on the way.
    float x = hand->worldPoint().x;
    for (int frame = 0; frame < 66; ++frame) {
      world->StepFrames(1);
      x = std::max(x, hand->worldPoint().x);
    }
    return x;
  };
  EXPECT_NEAR(farthest(), cells[3]->transform().position().x, 0.2f);
  Spawn(ObstacleType::Pike, 1);
  EXPECT_NEAR(farthest(), cells[3]->transform().position().x, 0.2f) << "its target is still free";
  Spawn(ObstacleType::Pike, 3);
  // Cells 0, 1 and 3 are taken, so the hand must turn to cell 2 at x = 1; a tolerance of 0.2
  // cannot mix that up with x = 3.
  EXPECT_NEAR(farthest(), cells[2]->transform().position().x, 0.2f);
  // After the step a trap bought changes nothing of the hand.
  pike->SetState(ObstacleState::Dragging);
  EXPECT_EQ(tutorial->phase(), TutorialManager::Phase::WaitingForSpike);
  Spawn(ObstacleType::Pike, 2);
  EXPECT_FALSE(HandShown());
}

TEST_F(TutorialTest, TrapAlreadyPlacedSkipsTheBuyStep) {
  Spawn(ObstacleType::Pike, 2, false);
  BuildTutorial();
  StartGame();
  // The buy step would begin here; with a trap on the field the index goes from 0 to 1 with no
  // panel shown and nothing bought.
  Seconds(1.05f);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 1);
  EXPECT_TRUE(tutorialBuys.empty());
  Seconds(1.0f + 1.05f);
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(tutorial->locatedObstacle.Get(), cells[2]->GetLocatedObstacle());
}

TEST_F(TutorialTest, ResumingAtTheDragStepPointsAtTheFirstPlacedTrap) {
  PrefManager::IncrementTutoIndex();
  // The saw is placed first but in a later cell, so picking the trap by time of placing instead of
  // by cell would point at the wrong one.
  Spawn(ObstacleType::Saw, 3, false);
  Spawn(ObstacleType::Pike, 1, false);
  BuildTutorial();
  StartGame();
  Seconds(1.05f + 1.05f);
  ASSERT_TRUE(HandShown());
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(tutorial->locatedObstacle.Get(), cells[1]->GetLocatedObstacle()) << "first in the grid's cell order";
  EXPECT_EQ(tutorial->infoText->text(), "Drag it");
}

TEST_F(TutorialTest, ResumingAtTheDragStepWithoutATrapWaitsForTheNextOne) {
  PrefManager::IncrementTutoIndex();
  BuildTutorial();
  StartGame();
  // Longer than the two one-second delays together, so the hand stays away for want of a trap and
  // not for lack of time.
  Seconds(2.5f);
  EXPECT_FALSE(HandShown());
  ObstacleBase* bought = Spawn(ObstacleType::Trap);
  Seconds(1.05f);
  EXPECT_TRUE(HandShown());
  EXPECT_EQ(tutorial->locatedObstacle.Get(), bought);
}

TEST_F(TutorialTest, AlreadyPlayedEndsAtOnceWithoutTouchingTheIndex) {
  PrefManager::TutorialCompleted();
  BuildTutorial();
  // GameStart has not been sent yet: the tutorial ends by itself between 0.05 s and 0.15 s after
  // it is built.
  Seconds(0.05f);
  EXPECT_EQ(completed, 0);
  Seconds(0.1f);
  EXPECT_EQ(completed, 1);
  // Being played is recorded apart from the index, which stays at 0.
  EXPECT_EQ(PrefManager::GetTutorialIndex(), 0);
  EXPECT_EQ(world->FindObjectOfType<TutorialManager>(true), nullptr);
  // The manager is gone, so tutorial is a dead pointer from here on; the test reads only the log
  // of buys, after more than the one-second delay.
  StartGame();
  Seconds(1.5f);
  EXPECT_TRUE(tutorialBuys.empty());
}

TEST_F(TutorialTest, BannerDuringTheBuyStepPutsTheHandBackOverTheButton) {
  BuildTutorial();
  StartGame();
  Seconds(1.05f);
  auto* button = tutorial->buttonPos->gameObject().GetComponent<engine::RectTransform>();
  // The button moves up by 160, from -700 to -540, before the event, so that the hand has a new
  // place to go to.
  button->SetAnchoredPosition({-300, -540});
  ActionManager::OnBannerActivated();
  const Vec2 before = HandOnScreen();
  Seconds(0.05f);
  // Exact equality is meant: the hand must not have moved at all after 0.05 s. At 0.15 s the delay
  // is over and it sits on the button again.
  EXPECT_EQ(HandOnScreen().y, before.y) << "not before 0.1 s";
  Seconds(0.1f);
  const Vec2 handAt = hand->canvasRectTransform->LocalToScreenPoint(
      {hand->transform().localPosition().x, hand->transform().localPosition().y});
  EXPECT_NEAR(handAt.y, engine::ScreenCenter(*button).y, 1);
}

}  // namespace
