// The gestures on the trap field, played through scripted touches at the points the camera shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include "field_fixture.h"

namespace fieldtest {
namespace {

float TurnDegrees(const ObstacleBase& o) {
  const engine::Vec3 euler = o.transform().localEulerAngles();
  float z = euler.z > 180 ? euler.z - 360 : euler.z;
  return std::round(z);
}

class PlacementInputTest : public FieldFixture, public ::testing::Test {
 protected:
  PlacementInputTest() { Load(); }
  // Allows for the small rest a finished glide or a trip through screen coordinates may leave.
  static constexpr float kNear = 0.01f;
};

TEST_F(PlacementInputTest, AQuickTapTurnsTheTrapAndASlowOneDropsItBackOnItsCell) {
  struct Case {
    int holdFrames;  // at 60 frames a second
    bool turns;
  };
  // At 60 frames a second the holds last 0.15 and 0.25 seconds, so the limit for a quick tap must
  // lie between them.
  for (Case c : {Case{9, true}, Case{15, false}}) {
    SCOPED_TRACE(c.holdFrames);
    ObstacleBase* pike = Place(ObstacleType::Pike, 4);
    Frames(20);
    HubLog hub;
    hub.Listen();
    Scripted().TapNow(ScreenOfCell(4), c.holdFrames);
    PlayInput();
    EXPECT_EQ(On(4), pike);
    EXPECT_EQ(pike->currentState, ObstacleState::Located);
    EXPECT_LT(Vec3::Distance(pike->transform().position(), Cell(4)->transform().position()), kNear);
    EXPECT_EQ(pike->isTurned, c.turns);
    EXPECT_EQ(TurnDegrees(*pike), c.turns ? -45.0f : 0.0f);
    // One turn makes three data updates, while a drop back on the same cell makes none.
    EXPECT_EQ(hub.writes, c.turns ? 3 : 0);
    ASSERT_EQ(Saved().obstacleDatas.size(), 1u);
    EXPECT_EQ(Saved().obstacleDatas[0].isTurned, c.turns);
    // Frees cell 4 so that the next case places a new, unturned trap there.
    Cell(4)->DeleteObstacle();
    Frames(1);
  }
}

TEST_F(PlacementInputTest, ADropOnAFreeCellMovesTheTrapAndItsRecord) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 3);
  Frames(20);
  HubLog hub;
  hub.Listen();
  Scripted().DragNow(ScreenOfCell(3), ScreenOfCell(7), 20);
  PlayInput();
  EXPECT_EQ(On(7), pike);
  EXPECT_EQ(On(3), nullptr);
  EXPECT_LT(Vec3::Distance(pike->transform().position(), Cell(7)->transform().position()), kNear);
  // The old cell reports before the new one, so a listener briefly sees the trap on neither.
  EXPECT_EQ(hub.events, (std::vector<std::string>{"removed 3", "added 7"}));
  // Read from disk, so this also shows that the move was saved without a separate call. The
  // assertion guards the index below.
  ASSERT_EQ(FileRecords().size(), 1u);
  EXPECT_EQ(FileRecords()[0].gridId, 7);
  EXPECT_FALSE(pike->isTurned);
}

TEST_F(PlacementInputTest, ADropOnAnOccupiedCellNeverSwapsTheTwo) {
  ObstacleBase* mover = Place(ObstacleType::Pike, 0);
  ObstacleBase* sitter = Place(ObstacleType::Spike, 1);
  Frames(20);
  HubLog hub;
  hub.Listen();
  // The drag goes straight from one neighbour to the other, so the last cell passed over is the
  // occupied one itself.
  Scripted().DragNow(ScreenOfCell(0), ScreenOfCell(1), 20);
  PlayInput();
  EXPECT_EQ(On(0), mover);
  EXPECT_EQ(On(1), sitter);
  EXPECT_LT(Vec3::Distance(mover->transform().position(), Cell(0)->transform().position()), kNear);
  EXPECT_LT(Vec3::Distance(sitter->transform().position(), Cell(1)->transform().position()), kNear);
  EXPECT_TRUE(hub.events.empty());
  EXPECT_EQ(hub.writes, 0);
}

TEST_F(PlacementInputTest, AReleaseOverEmptySpaceLandsOnTheLastCellPassedOverWhenItIsFree) {
  // Cells 9, 10 and 11 form the bottom row; the drag leaves the field to the right of 11.
  struct Case {
    bool lastCellTaken;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.lastCellTaken);
    ObstacleBase* pike = Place(ObstacleType::Pike, 9);
    ObstacleBase* blocker = c.lastCellTaken ? Place(ObstacleType::Spike, 11) : nullptr;
    Frames(20);
    // Cell 11 is at x = 2 and its box ends at 2.9, so x = 4.5 is off the field. At y = -3 the
    // point is also well above the trash can, whose top is at -6.
    const Vec3 outside = Cell(11)->transform().position() + Vec3{2.5f, 0, 0};
    // The 6.5 units are spread over 30 frames, about 0.22 per frame if even, so the finger is seen
    // several times over each 1.8 wide cell and none is skipped.
    Scripted().DragNow(ScreenOfCell(9), Screen(outside), 30);
    PlayInput();
    // With cell 11 taken the trap goes home to 9, not to the free cell 10 that it also passed
    // over.
    const int expected = c.lastCellTaken ? 9 : 11;
    EXPECT_EQ(On(expected), pike);
    EXPECT_EQ(pike->currentState, ObstacleState::Located);
    EXPECT_LT(Vec3::Distance(pike->transform().position(), Cell(expected)->transform().position()), kNear);
    if (blocker) {
      EXPECT_EQ(On(11), blocker);
    }
    // Covers both outcomes, as the trap may have ended on 9 or 11 and the blocker is on 11.
    for (int id : {9, 10, 11})
      if (On(id)) Cell(id)->DeleteObstacle();
    Frames(1);
  }
}

TEST_F(PlacementInputTest, AReleaseOverTheTrashCanSellsTheTrapForItsBuyPrice) {
  Place(ObstacleType::Pike, 5);
  // A second trap stays behind to show that the sale removes only the dragged one and its record.
  Place(ObstacleType::Spike, 6);
  Frames(20);
  const int money = Tandrel::PrefManager::GetMoney();
  const int spawned = ActionManager::SpawnedObstacleCount();
  Scripted().DragNow(ScreenOfCell(5), Screen(kTrashPosition), 20);
  // Settles for only 5 frames, so that the ghost text is still showing when it is read below.
  PlayInput(5);
  EXPECT_EQ(On(5), nullptr);
  // The pike costs 50 in the fixture's MoneyManager data, and the full price comes back.
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), money + 50);
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), spawned - 1);
  EXPECT_TRUE(ActionManager::IsObstacleSpawnable());
  std::vector<std::string> texts;
  for (Tandrel::GhostText* ghost : world->FindObjectsOfType<Tandrel::GhostText>())
    texts.push_back(ghost->GetComponentInChildren<engine::TextMesh>()->text());
  EXPECT_EQ(texts, std::vector<std::string>{"+50"});
  ASSERT_EQ(FileRecords().size(), 1u);
  EXPECT_EQ(FileRecords()[0].gridId, 6);
  Frames(1);
  // The spike is still on cell 6, so this count relies on SpikeObstacle not being found as an
  // Obstacle.
  EXPECT_EQ(world->FindObjectsOfType<Obstacle>().size(), 0u);
}

// The can lights up and lifts its lid only while a held trap is where letting go would sell it.
TEST_F(PlacementInputTest, TheTrashCanLightsUpWhileAHeldTrapIsOverIt) {
  GameObject& can = *world->Find("Trash Can");
  GameObject& lidObject = world->CreateGameObject("Lid", &can.transform());
  auto material = engine::MakeMaterial("Can", engine::Color::FromHex("#5B6573"));
  auto& light = can.AddComponent<TrashCanLight>();
  // The light gets a material made here, so the test can read the emission colour directly.
  light.materials = {material};
  light.lid = &lidObject.transform();
  Place(ObstacleType::Pike, 5);
  Frames(2);
  const Vec2 cell = ScreenOfCell(5), trash = Screen(kTrashPosition), away = Screen(kEmptySpace);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool lit;
  };
  // The steps form one continuous gesture: each starts from the finger and trap state the one
  // before left, so their order cannot change.
  const Step steps[] = {
      {"a trap picked up", [&] { Scripted().PressNow(cell); }, false},
      {"held over the can", [&] { Scripted().MoveToNow(trash); }, true},
      {"held away from it", [&] { Scripted().MoveToNow(away); }, false},
      {"back over it", [&] { Scripted().MoveToNow(trash); }, true},
      {"let go there: sold", [&] { Scripted().ReleaseNow(trash); }, false},
      {"a bare finger over it", [&] { Scripted().PressNow(trash); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Slow enough that the release is a drop, not a quick tap that turns.
    Frames(8);
    EXPECT_EQ(light.lit(), step.lit);
    EXPECT_EQ(material->emissionColor == light.glow, step.lit);
    // The lid starts at height 0, so more than 0.1 means it is clearly on its way up within the 8
    // frames of a step.
    EXPECT_EQ(lidObject.transform().localPosition().y > 0.1f, step.lit);
  }
  EXPECT_EQ(On(5), nullptr);
  // The last step left the finger down; letting go without a trap must not light the can either.
  Scripted().ReleaseNow(trash);
  Frames(2);
  EXPECT_EQ(material->emissionColor, engine::Color::Black());
}

TEST_F(PlacementInputTest, PressesOnAnEmptyCellOrOutsideTheFieldPickNothingUp) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 0);
  Frames(20);
  const Vec3 before = pike->transform().position();
  HubLog hub;
  hub.Listen();
  // Begins on an empty cell. The second drag begins off the field and ends on the trap's cell, so
  // merely passing over a trap must not pick it up.
  Scripted().DragNow(ScreenOfCell(2), ScreenOfCell(8), 10);
  PlayInput();
  Scripted().DragNow(Screen(kEmptySpace), ScreenOfCell(0), 10);
  PlayInput();
  EXPECT_EQ(On(0), pike);
  // Compared exactly, without a tolerance, because the trap should not have moved at all.
  EXPECT_EQ(pike->transform().position(), before);
  EXPECT_EQ(pike->currentState, ObstacleState::Located);
  EXPECT_TRUE(hub.events.empty());
}

TEST_F(PlacementInputTest, APressThatBeginsOnTheInterfaceLeavesTheTrapBeneathAlone) {
  // A button over the trap on cell 4 (as PLAY, NEXT or an end panel lie over the field).
  engine::GameObject& canvas = world->CreateGameObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  engine::RectTransform& rect = engine::CreateUiObject("Button", &canvas.transform());
  const Vec2 at = ScreenOfCell(4);
  const auto& screen = world->screen();
  // Both anchors are the same point, given as a fraction of the screen, so the button does not
  // stretch and the size below is its full 200 by 200, centred on the trap by default.
  rect.SetAnchors({at.x / static_cast<float>(screen.width), at.y / static_cast<float>(screen.height)},
                  {at.x / static_cast<float>(screen.width), at.y / static_cast<float>(screen.height)});
  rect.SetSizeDelta({200, 200});
  rect.gameObject().AddComponent<engine::Image>();
  ObstacleBase* pike = Place(ObstacleType::Pike, 4);
  Frames(20);
  HubLog hub;
  hub.Listen();
  struct Case {
    const char* gesture;
    std::function<void()> play;
  };
  // Without the button, a tap of 5 frames would turn the trap and the drag would move it to cell
  // 7, so both gestures would be noticed if they got through.
  const Case cases[] = {{"tap", [&] { Scripted().TapNow(at, 5); }},
                        {"drag", [&] { Scripted().DragNow(at, ScreenOfCell(7), 20); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gesture);
    c.play();
    PlayInput();
    EXPECT_EQ(On(4), pike);
    EXPECT_FALSE(pike->isTurned);
    EXPECT_EQ(pike->currentState, ObstacleState::Located);
    EXPECT_LT(Vec3::Distance(pike->transform().position(), Cell(4)->transform().position()), kNear);
  }
  EXPECT_TRUE(hub.events.empty());
  EXPECT_EQ(hub.writes, 0);
  // Without the button the same tap turns the trap.
  engine::Destroy(&canvas);
  // Lets the destroyed canvas disappear before the tap, which would otherwise still land on the
  // button.
  Frames(1);
  Scripted().TapNow(at, 5);
  PlayInput();
  EXPECT_TRUE(pike->isTurned);
}

TEST_F(PlacementInputTest, ADraggedTrapFloatsOneUnitTowardsTheCameraUnderTheFinger) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 0);
  Frames(20);
  const Vec3 over = Cell(4)->transform().position();
  Scripted().PressNow(ScreenOfCell(0));
  // The press gets a frame of its own, so that the trap is picked up on cell 0 before the finger
  // moves.
  Frames(1);
  Scripted().MoveToNow(Screen(over));
  Frames(2);
  EXPECT_EQ(pike->currentState, ObstacleState::Dragging);
  // The drag surface lies at z = 0.45 on its camera side.
  EXPECT_NEAR(pike->transform().position().x, over.x, kNear);
  EXPECT_NEAR(pike->transform().position().y, over.y, kNear);
  // The surface's near face at 0.45 less one unit gives z = -0.55, in front of the cells for a
  // camera at z = -10.
  EXPECT_NEAR(pike->transform().position().z, 0.45f - 1, kNear);
  // Only a few frames have passed since the press, fewer than in a quick tap, yet this counts as a
  // drop because the finger has moved to another cell.
  Scripted().ReleaseNow(Screen(over));
  PlayInput();
  EXPECT_EQ(On(4), pike);
}

}  // namespace
}  // namespace fieldtest
