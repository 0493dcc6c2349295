// Cells and the behaviour every trap shares: placement reports, deletion order, field clearing,
// turns, glides, states and the contact volume.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/tween.h"
#include "field_fixture.h"

namespace fieldtest {
namespace {

// Angles above 180 become negative, so 315 reads as -45. Rounding removes float noise and allows
// exact comparison.
float TurnDegrees(const ObstacleBase& o) {
  const engine::Vec3 euler = o.transform().localEulerAngles();
  return std::round(euler.z > 180 ? euler.z - 360 : euler.z);
}

class GridTest : public FieldFixture, public ::testing::Test {
 protected:
  // Each test gets its own fixture, so each starts on a freshly loaded, empty field.
  GridTest() { Load(); }
};

TEST_F(GridTest, TheGridPublishesItsOwnListOfEveryCellEvenWhenAllAreEmpty) {
  EXPECT_EQ(ActionManager::TotalCellCount(), 12);
  auto* grid = world->FindObjectOfType<GridManager>();
  // Compares addresses: the hub must hand out the grid's own list, not a copy with equal contents.
  EXPECT_EQ(ActionManager::GetCellList(), &grid->cells);
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 0);
  EXPECT_TRUE(ActionManager::IsObstacleSpawnable());
}

TEST_F(GridTest, DeletingAnObstacleReportsTheDeletionBeforeTheRemoval) {
  Place(ObstacleType::Pike, 2);
  HubLog hub;
  hub.Listen();
  Cell(2)->DeleteObstacle();
  EXPECT_EQ(hub.events, (std::vector<std::string>{"deleted", "removed 2"}));
  EXPECT_FALSE(Cell(2)->HasObstacle());
  // The cell is already empty above, but the trap object itself is only gone after a frame.
  Frames(1);
  EXPECT_TRUE(world->FindObjectsOfType<Obstacle>().empty());
}

TEST_F(GridTest, ClearingAFieldOfThreeResetsOnceAfterEachRemoval) {
  for (int id : {1, 5, 9}) Place(ObstacleType::Pike, id);
  HubLog hub;
  hub.Listen();
  world->FindObjectOfType<GridManager>()->ClearAllObstacles();
  // The order within each group matters as well as the count. A single reset at the end would give
  // seven events instead of nine.
  EXPECT_EQ(hub.events, (std::vector<std::string>{"deleted", "removed 1", "reset", "deleted", "removed 5", "reset",
                                                  "deleted", "removed 9", "reset"}));
  EXPECT_EQ(ActionManager::SpawnedObstacleCount(), 0);
  EXPECT_TRUE(Saved().obstacleDatas.empty());
}

TEST_F(GridTest, AnObstacleDestroyedElsewhereLeavesItsCellEmpty) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 3);
  engine::Destroy(&pike->gameObject());
  // No frame runs after Destroy, so the cell has to notice the destroyed trap by itself at once.
  EXPECT_FALSE(Cell(3)->HasObstacle());
  bool called = false;
  Cell(3)->OnCellClick([&](ObstacleBase*) { called = true; });
  EXPECT_FALSE(called);
}

TEST_F(GridTest, ADropOnTheTrapsOwnCellOnlyGlidesItBack) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 3);
  Frames(20);
  pike->SetState(ObstacleState::Dragging);
  // Far from the cell, so that ending up on it again can only come from the glide.
  pike->SetPositionInstante({7, 7, -1});
  HubLog hub;
  hub.Listen();
  Cell(3)->OnObstacleRealased(pike);
  Frames(20);
  EXPECT_TRUE(hub.events.empty());
  EXPECT_EQ(pike->currentState, ObstacleState::Located);
  EXPECT_LT(Vec3::Distance(pike->transform().position(), Cell(3)->transform().position()), 0.01f);
}

TEST_F(GridTest, TurnsAlternateBetweenMinusAndPlusFortyFiveAndNeverBackToTheTemplate) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 4);
  HubLog hub;
  hub.Listen();
  struct Step {
    bool turned;
    float degrees;
  };
  // The first turn goes to -45 and the second to +45, not to the template's 0, so isTurned false
  // does not mean an unrotated trap once it has been turned.
  for (Step s : {Step{true, -45}, Step{false, 45}, Step{true, -45}}) {
    pike->Rotate(true);
    EXPECT_EQ(pike->isTurned, s.turned);
    EXPECT_EQ(pike->GetObstacleData().isTurned, s.turned);
    EXPECT_EQ(pike->GetObstacleData().gridId, 4);
    EXPECT_EQ(TurnDegrees(*pike), s.degrees);
  }
  EXPECT_EQ(hub.events, (std::vector<std::string>{"turned 4 on", "turned 4 off", "turned 4 on"}));
  // Three data updates for each of the three turns.
  EXPECT_EQ(hub.writes, 9);
  // Rotate(false) adds neither an event nor a data update.
  pike->Rotate(false);
  EXPECT_EQ(hub.events.size(), 3u);
  EXPECT_EQ(hub.writes, 9);
}

TEST_F(GridTest, OnlyDraggingAndLocatedAreAnnounced) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 0);
  int dragging = 0, located = 0;
  pike->OnObstacleDragging.Add([&] { ++dragging; });
  pike->OnObstacleLocated.Add([&] { ++located; });
  pike->SetState(ObstacleState::WaitingForPurchased);
  EXPECT_EQ(dragging + located, 0);
  EXPECT_EQ(pike->currentState, ObstacleState::WaitingForPurchased);
  pike->SetState(ObstacleState::Dragging);
  pike->SetState(ObstacleState::Located);
  EXPECT_EQ(dragging, 1);
  EXPECT_EQ(located, 1);
}

TEST_F(GridTest, ANewGlideStopsTheRunningOneAndEndsAtTheNewTarget) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 0);
  Frames(20);
  pike->SetPositionSmooth({3, 3, 0});
  Frames(3);
  pike->SetPositionSmooth({-3, -3, 0});
  // The first glide is only 3 frames in, so if it were still running the count would be 2.
  EXPECT_EQ(engine::Tween::TotalPlaying(), 1);
  Frames(20);
  EXPECT_LT(Vec3::Distance(pike->transform().position(), {-3, -3, 0}), 0.001f);
}

TEST_F(GridTest, AChibiIsHurtAtEachEntryAndABallPassingThroughIsIgnored) {
  ObstacleBase* pike = Place(ObstacleType::Pike, 4);
  Frames(20);
  const Vec3 at = Cell(4)->transform().position();
  int contacts = 0;
  pike->triggerHandler->OnChibiEnter.Add([&] { ++contacts; });
  // Starts 5 units away. The pike's box and the sphere reach 0.5 and 0.3, so they touch only below
  // a distance of about 0.8.
  Health& chibi = HitVolume(at + Vec3{0, 5, 0});
  Frames(2);
  for (int pass = 0; pass < 2; ++pass) {
    chibi.transform().SetPosition(at);
    Frames(3);
    chibi.transform().SetPosition(at + Vec3{0, 5, 0});
    Frames(3);
  }
  // Each pass stays on the trap for 3 frames yet costs 10 once, leaving 80; damage on every frame
  // would leave less.
  EXPECT_FLOAT_EQ(chibi.currentHealth, 100 - 2 * 10);
  EXPECT_EQ(contacts, 2);

  // The ball lives for 1 second, or 60 frames, so it is still there during the 5 frames of this
  // check.
  engine::GameObject* ball = ActionManager::GetItemFromPool(Tandrel::PoolType::Ball, at + Vec3{0, 5, 0}, nullptr);
  Frames(2);
  ball->transform().SetPosition(at);
  Frames(3);
  EXPECT_EQ(contacts, 2);
}

}  // namespace
}  // namespace fieldtest
