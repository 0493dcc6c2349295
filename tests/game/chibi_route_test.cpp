/*
 * Sends chibis along small waypoint routes and checks position, state and animation at chosen
 * times. Each route is a list of points with the state to enter there and the next point's name,
 * and a chibi covers the distance between them at the route's speed. Arrival at a point selects
 * the next state, so times are picked shortly after an expected arrival. The later tests cover
 * disabled, broken and changing routes, where the controller's log and the ActionManager queries
 * matter as well.
 */
#include <gtest/gtest.h>

#include "chibi_fixture.h"
#include "game/Scripts/Chibi/ChibiClimbState.h"
#include "game/Scripts/Chibi/ChibiFallState.h"
#include "game/Scripts/Chibi/ChibiRunState.h"

using Tandrel::ActionManager;

namespace {

// The default tolerance suits a chibi that has stopped exactly on a point. Checks on a moving one
// pass a larger eps to allow for a frame or two.
bool Near(engine::Vec3 a, engine::Vec3 b, float eps = 1e-3f) { return engine::Vec3::Distance(a, b) < eps; }

class ChibiRouteTest : public ::testing::Test, public gametest::ChibiFixture {
 protected:
  // Spawn -> two running points -> three climbing segments -> a running ledge -> drop point.
  void StandardRoute() {
    // At 2 units a second the arrivals are: Run A 1 s, Run B 1.5 s, Wall 1.75 s, Wall 1 2.25 s,
    // Wall 2 2.75 s, Top 3.25 s and Drop 3.5 s.
    Route({{"Start", {0, 0, 0}, ChibiState::Running, "Wall"},
           {"Spawn", {-4, 0, 0}, ChibiState::Running, "Run A"},
           {"Run A", {-2, 0, 0}, ChibiState::Running, "Run B"},
           {"Run B", {-1, 0, 0}, ChibiState::Running, "Wall"},
           {"Wall", {-1, 0, 0.5f}, ChibiState::Climbing, "Wall 1"},
           {"Wall 1", {-1, 1, 0.5f}, ChibiState::Climbing, "Wall 2"},
           {"Wall 2", {-1, 2, 0.5f}, ChibiState::Climbing, "Top"},
           {"Top", {-1, 3, 0.5f}, ChibiState::Running, "Drop"},
           {"Drop", {-0.5f, 3, 0.5f}, ChibiState::Falling, nullptr}},
          "Spawn", 2);
  }
};

TEST_F(ChibiRouteTest, ChibiTakenTwiceStartsFreshFromTheSpawnWithRagdollOffAndAnimatorOn) {
  StandardRoute();
  Pools(1);
  for (int life = 0; life < 2; ++life) {
    ChibiStateMachine& m = Take({-4, 0, 0});
    auto* run = dynamic_cast<ChibiRunState*>(m.currentState());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->waypoint->gameObject().name(), "Spawn");
    EXPECT_TRUE(m.chibibody->isKinematic());
    EXPECT_TRUE(m.animController->Animator()->enabled());
    EXPECT_EQ(m.animController->activeAnimationType, AnimationType::Running);
    // Half a second moves the chibi about 1 unit along the route, so the second life has something
    // to reset.
    world->StepFrames(30);
    ActionManager::ReturnItemToPool(&m.gameObject(), Tandrel::PoolType::Chibi);
  }
}

TEST_F(ChibiRouteTest, RunningPointsShareOneStateAndEveryClimbingSegmentIsEnteredAnew) {
  StandardRoute();
  Pools(1);
  ChibiStateMachine& m = Take({-4, 0, 0});
  // The generation rises by one for each state entered, which shows a re-entry into the same kind
  // of state that a type check would miss.
  const uint32_t atSpawn = m.stateGeneration();
  // 2 units + 1 unit of running at 2 units a second, then half a unit to the wall.
  Seconds(1.55f);
  EXPECT_NE(dynamic_cast<ChibiRunState*>(m.currentState()), nullptr);
  // Two running points have been passed without a switch, so the one run state carried the chibi
  // across them.
  EXPECT_EQ(m.stateGeneration(), atSpawn);
  EXPECT_TRUE(Near(m.transform().position(), {-1, 0, 0}, 0.15f));
  Seconds(0.3f);  // reached "Wall": first climbing state
  ASSERT_NE(dynamic_cast<ChibiClimbState*>(m.currentState()), nullptr);
  EXPECT_EQ(m.stateGeneration(), atSpawn + 1);
  EXPECT_EQ(m.animController->Animator()->GetInteger("AnimMode"), static_cast<int>(AnimationType::Climb));
  // A repeated Climb leaves the animator alone.
  m.animController->Animator()->SetInteger("AnimMode", 0);
  Seconds(0.5f);
  EXPECT_EQ(m.stateGeneration(), atSpawn + 2);
  EXPECT_EQ(m.animController->Animator()->GetInteger("AnimMode"), 0);
  Seconds(0.5f);
  EXPECT_EQ(m.stateGeneration(), atSpawn + 3);
  // Climbers face straight ahead along z and not up along the segment they are moving on.
  EXPECT_EQ(m.transform().forward(), engine::Vec3::Forward());
  Seconds(0.5f);  // "Top" names Running
  EXPECT_NE(dynamic_cast<ChibiRunState*>(m.currentState()), nullptr);
  EXPECT_EQ(m.stateGeneration(), atSpawn + 4);
  Seconds(0.3f);  // "Drop" names Falling
  auto* fall = dynamic_cast<ChibiFallState*>(m.currentState());
  ASSERT_NE(fall, nullptr);
  // Falling hands the body to physics: the ragdoll is released, the animator stops posing it and
  // hits begin to count.
  EXPECT_FALSE(m.chibibody->isKinematic());
  EXPECT_FALSE(m.animController->Animator()->enabled());
  EXPECT_TRUE(HealthOf(m).IsDamagable);
}

TEST_F(ChibiRouteTest, SegmentsTakeDistanceOverSpeedAndRunnersFaceWhereTheyGo) {
  Route({{"Start", {0, 0, 0}, ChibiState::Running, "Far"},
         {"Spawn", {0, 0, 0}, ChibiState::Running, "Far"},
         {"Far", {3, 0, 0}, ChibiState::Idle, nullptr}},
        "Spawn", 2);
  Pools(1);
  ChibiStateMachine& m = Take({0, 0, 0});
  EXPECT_TRUE(Near(m.transform().forward(), {1, 0, 0}));
  // 3 units at 2 units a second take 1.5 s, so half that time must give half the way, 1.5 units.
  Seconds(0.75f);
  EXPECT_TRUE(Near(m.transform().position(), {1.5f, 0, 0}, 0.05f));
  Seconds(0.75f);
  EXPECT_TRUE(Near(m.transform().position(), {3, 0, 0}));
}

TEST_F(ChibiRouteTest, IdleOrDeadWaypointStopsTheChibiForGood) {
  Route({{"Start", {0, 0, 0}, ChibiState::Running, "Stop"},
         {"Spawn", {0, 0, 0}, ChibiState::Running, "Stop"},
         {"Stop", {1, 0, 0}, ChibiState::Dead, "Start"}},
        "Spawn", 4);
  Pools(1);
  int deaths = 0;
  ActionManager::OnChibiDeath.Add([&] { ++deaths; });
  ChibiStateMachine& m = Take({0, 0, 0});
  State* running = m.currentState();
  Seconds(5);
  // Same state object as at the start, so no dead state was entered. That is also why there is no
  // death and no return to the pool.
  EXPECT_EQ(m.currentState(), running);
  EXPECT_TRUE(Near(m.transform().position(), {1, 0, 0}));
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(returned[Tandrel::PoolType::Chibi], 0);
}

TEST_F(ChibiRouteTest, DisablingTheRouteRemovesItsQueriesAndEnablingAddsThemOnce) {
  WaypointController& route = Route({{"Start", {0, 0, 0}, ChibiState::Running, "Spawn"},
                                     {"Spawn", {1, 0, 0}, ChibiState::Running, "Start"}},
                                    "Spawn", 7);
  EXPECT_EQ(ActionManager::GetWaypoint.Count(), 1u);
  EXPECT_EQ(ActionManager::GetWaypoint(0)->gameObject().name(), "Start");
  // An index past the two points gives null and not the nearest point.
  EXPECT_EQ(ActionManager::GetWaypoint(5), nullptr);
  route.SetEnabled(false);
  EXPECT_EQ(ActionManager::GetWaypoint.Count(), 0u);
  EXPECT_EQ(ActionManager::GetSpawnWaypoint.Count(), 0u);
  // Only the two waypoint queries are withdrawn. The speed query still answers while the route is
  // disabled.
  EXPECT_FLOAT_EQ(ActionManager::GetSpeedPerSecond(), 7);  // stays
  route.SetEnabled(true);
  // A count of one shows that enabling again restored the query without stacking a second copy.
  EXPECT_EQ(ActionManager::GetWaypoint.Count(), 1u);
  EXPECT_EQ(ActionManager::GetSpawnWaypoint.Count(), 1u);
  EXPECT_EQ(ActionManager::GetSpawnWaypoint()->gameObject().name(), "Spawn");
}

TEST_F(ChibiRouteTest, BrokenRouteIsReportedOnceByNameAndTheChibiStopsThere) {
  Route({{"Start", {0, 0, 0}, ChibiState::Running, "Spawn"},
         {"Spawn", {-2, 0, 0}, ChibiState::Running, "Dead End"},
         {"Dead End", {-1, 0, 0}, ChibiState::Climbing, nullptr}},
        "Spawn");
  // Logged while the route wakes, before any chibi has been taken.
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Error, "\"Dead End\" names Climbing but has no next point"));
  size_t reports = 0;
  for (const auto& [level, line] : world->log().Captured())
    if (line.find("Dead End") != std::string::npos) ++reports;
  // Counts each captured line that mentions the point, so a second report in other words would
  // fail too.
  EXPECT_EQ(reports, 1u);
  Pools(1);
  ChibiStateMachine& m = Take({-2, 0, 0});
  Seconds(3);
  EXPECT_TRUE(Near(m.transform().position(), {-1, 0, 0}));
  // The climb is still entered on arrival, but without a next point there is nowhere to move.
  EXPECT_NE(dynamic_cast<ChibiClimbState*>(m.currentState()), nullptr);
  EXPECT_FALSE(m.IsMoving());
}

TEST_F(ChibiRouteTest, MissingSpawnWaypointIsReportedAndTheChibiStandsWhereItWasTaken) {
  // The null spawn leaves the controller without a start for new chibis, though the points
  // themselves are valid.
  Route({{"Start", {0, 0, 0}, ChibiState::Running, "Next"}, {"Next", {1, 0, 0}, ChibiState::Idle, nullptr}},
        nullptr);
  EXPECT_TRUE(world->log().Contains(engine::LogLevel::Error, "no spawn waypoint"));
  Pools(1);
  ChibiStateMachine& m = Take({-3, 0, 0});
  Seconds(2);
  EXPECT_TRUE(Near(m.transform().position(), {-3, 0, 0}));
}

TEST_F(ChibiRouteTest, ARunToAPointDestroyedOnTheWayGoesOnFromWaypointZero) {
  Route({{"Start", {0, 0, 0}, ChibiState::Climbing, "Up"},
         {"Up", {0, 1, 0}, ChibiState::Idle, nullptr},
         {"Spawn", {-1, 0, 0}, ChibiState::Running, "Mid"},
         {"Mid", {-0.5f, 0, 0}, ChibiState::Running, "Up"}},
        "Spawn", 2);
  Pools(1);
  ChibiStateMachine& m = Take({-1, 0, 0});
  // Removes the target while the chibi is still on its way to it, half a unit and so 0.25 s from
  // the spawn.
  world->DestroyImmediate(world->Find("Mid"));
  Seconds(0.3f);
  auto* climb = dynamic_cast<ChibiClimbState*>(m.currentState());
  ASSERT_NE(climb, nullptr);
  // Waypoint zero is "Start", which names Climbing. The chibi therefore takes over that point's
  // state as well and does not simply keep running.
  EXPECT_EQ(climb->waypoint->gameObject().name(), "Start");
}

}  // namespace
