/*
 * Tests how a chibi's fall starts, lands and ends. Most cases swap the chibi's body for a heavy
 * probe without gravity, read impulses from its change of velocity and put it below the bottom
 * border to make it land. After landing, frames are stepped through the get-up timers until the
 * chibi runs again or is dead. Two cases keep the chibi's own ragdoll and let it come down on
 * colliders instead.
 */
#include <gtest/gtest.h>

#include "chibi_fixture.h"
#include "engine/physics/box_collider.h"
#include "game/Scripts/Chibi/ChibiDeadState.h"
#include "game/Scripts/Chibi/ChibiFallState.h"
#include "game/Scripts/Chibi/ChibiRunState.h"
#include "game/Scripts/Chibi/Floor.h"

using Tandrel::ActionManager;
using engine::Vec3;

namespace {

// A heavy body without gravity stands in for the falling chibi's body, so that every impulse reads
// exactly as a change of velocity (impulse = mass x change) and a resting body stays slow.
constexpr float kProbeMass = 100000;

class ChibiFallTest : public ::testing::Test, public gametest::ChibiFixture {
 protected:
  void SetUp() override {
    // Start and Spawn both lead to Wall, where the chibi idles. The name of the waypoint it heads
    // for after a fall therefore tells whether it rejoined at Start or went on from its spawn.
    Route({{"Start", {0, -6.63f, 0}, ChibiState::Running, "Wall"},
           {"Spawn", {-6, -6.63f, 0}, ChibiState::Running, "Wall"},
           {"Wall", {-4, -6.63f, 0}, ChibiState::Idle, nullptr}},
          "Spawn", 2);
    Pools(1);
  }
  // A chibi falling with the probe as its body, 3 units up.
  ChibiStateMachine& Falling() {
    ChibiStateMachine& m = Take({-6, -6.63f, 0});
    engine::GameObject& probe = world->CreateGameObject("Probe");
    probe.transform().SetPosition({1, 3, 0});
    probe.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    auto& body = probe.AddComponent<engine::Rigidbody>();
    body.SetMass(kProbeMass);
    body.SetUseGravity(false);
    // Kinematic until the switch below, so a test can see that entering the fall is what frees the
    // body.
    body.SetIsKinematic(true);
    // The probe must be in place before the switch to Falling, because the starting kick goes to
    // whatever chibibody points at by then.
    m.chibibody = &body;
    m.SwitchChibiState(ChibiState::Falling, nullptr);
    return m;
  }
  // Turns velocity back into impulse: a kick of 30 changes the probe's velocity by 30 / 100000 =
  // 0.0003, and the product is 30 again.
  static Vec3 Momentum(ChibiStateMachine& m) { return m.chibibody->velocity() * kProbeMass; }
  // Steps until the chibi is back on the route, before it has run a step.
  void UntilRunning(ChibiStateMachine& m) {
    // Checks the state after each single frame, for at most 120 frames or 2 s, so it stops in the
    // very frame the run state appears and the position is still the one it got up at.
    for (int i = 0; i < 120 && !dynamic_cast<ChibiRunState*>(m.currentState()); ++i) world->StepFrames(1);
    ASSERT_NE(dynamic_cast<ChibiRunState*>(m.currentState()), nullptr);
  }
  // Height -14 is below the bottom border. The x of 2 and z of 0.5 lie off the route, so a later
  // check can tell what the get-up keeps.
  void Drop(ChibiStateMachine& m) { m.chibibody->transform().SetPosition({2, -14, 0.5f}); }
};

TEST_F(ChibiFallTest, FallStartsWithASidewaysKickBetweenThirtyAndFifty) {
  // The kick varies within a range, so it is sampled over eight falls. The chibi goes back to the
  // pool at the end of each round for the next one to take.
  for (int i = 0; i < 8; ++i) {
    ChibiStateMachine& m = Falling();
    EXPECT_FALSE(m.chibibody->isKinematic());
    const Vec3 p = Momentum(m);
    EXPECT_GE(p.x, 30 - 0.01f);
    EXPECT_LE(p.x, 50 + 0.01f);
    EXPECT_NEAR(p.y, 0, 0.01f);
    EXPECT_NEAR(p.z, 0, 0.01f);
    ActionManager::ReturnItemToPool(&m.gameObject(), Tandrel::PoolType::Chibi);
  }
}

TEST_F(ChibiFallTest, OnlyASurvivingBouncingHitKicksUpward) {
  // Set before Falling takes the chibi, so that it spawns with 10 health.
  chibiHealth = 10;
  ChibiStateMachine& m = Falling();
  Health& health = HealthOf(m);
  Vec3 before = Momentum(m);
  health.TakeDamage(1, false);
  EXPECT_NEAR(Momentum(m).y - before.y, 0, 0.01f);
  health.TakeDamage(1, true);
  // Still measured from before the first hit. That hit added nothing, so the whole difference
  // belongs to the bouncing one.
  const float bounce = Momentum(m).y - before.y;
  EXPECT_GE(bounce, 20 - 0.01f);
  EXPECT_LE(bounce, 30 + 0.01f);
  before = Momentum(m);
  // The two hits left 10 - 1 - 1 = 8 health, so 50 kills although the hit is a bouncing one, and
  // no upward kick may follow.
  health.TakeDamage(50, true);  // kills
  EXPECT_TRUE(health.IsDead);
  EXPECT_NEAR(Momentum(m).y - before.y, 0, 0.01f);
  // Balls still knock a dead chibi about.
  health.OnBallInteractedWithDirection({0, 0, 1});
  EXPECT_NEAR(Momentum(m).z - before.z, 100, 0.01f);
}

TEST_F(ChibiFallTest, SlowBodyIsShakenJustAfterASecondThenEveryHalfSecond) {
  ChibiStateMachine& m = Falling();
  std::vector<int> shakeFrames;
  // Read after the starting kick, so that kick is not counted as a shake.
  Vec3 last = m.chibibody->velocity();
  // 150 frames are 2.5 s, room for shakes near frames 61, 91 and 121.
  for (int frame = 1; frame <= 150; ++frame) {
    world->StepFrames(1);
    const Vec3 now = m.chibibody->velocity();
    // With no gravity and no hits the velocity stays put between shakes, so a jump of more than 50
    // in one frame marks one.
    if (Vec3::Distance(now, last) * kProbeMass > 50) shakeFrames.push_back(frame);
    last = now;
  }
  ASSERT_GE(shakeFrames.size(), 3u);
  EXPECT_GE(shakeFrames[0], 60);  // not before 1 s
  EXPECT_LE(shakeFrames[0], 62);  // just over it
  EXPECT_NEAR(shakeFrames[1] - shakeFrames[0], 30, 1);
  EXPECT_NEAR(shakeFrames[2] - shakeFrames[1], 30, 1);
}

TEST_F(ChibiFallTest, BelowTheBottomBorderCountsAsLandedAndTheChibiGetsUpAtRouteHeight) {
  ChibiStateMachine& m = Falling();
  const float upBefore = Momentum(m).y;
  Drop(m);
  // Two frames are enough for the fall state to notice the height and count itself as landed.
  world->StepFrames(2);
  auto* fall = dynamic_cast<ChibiFallState*>(m.currentState());
  ASSERT_NE(fall, nullptr);
  EXPECT_TRUE(fall->isFalled);
  EXPECT_FALSE(HealthOf(m).healthBar->gameObject().activeSelf());
  // 54 frames, about 56 since the drop, which is still short of the 60 after which the get-up
  // impulse comes.
  Seconds(0.9f);
  EXPECT_NEAR(Momentum(m).y - upBefore, 0, 0.01f);
  Seconds(0.2f);  // 1 s after landing: the get-up impulse
  EXPECT_NEAR(Momentum(m).y - upBefore, ChibiFallState::GetUpForce, 0.01f);
  // The impulse alone does not end the fall; the state changes half a second later.
  EXPECT_EQ(m.currentState(), fall);
  Seconds(0.5f);  // 0.5 s later: back on the route
  auto* run = dynamic_cast<ChibiRunState*>(m.currentState());
  ASSERT_NE(run, nullptr);
  // A chibi that gets up rejoins the route at Start, not at the waypoint it was heading for before
  // the fall.
  EXPECT_EQ(run->waypoint->gameObject().name(), "Start");
  EXPECT_NEAR(m.transform().position().y, ChibiFallState::StartYPos, 0.05f);
  EXPECT_NEAR(m.transform().position().z, 0.5f, 0.05f);
  EXPECT_FALSE(HealthOf(m).IsDamagable);
  EXPECT_TRUE(m.animController->Animator()->enabled());
}

TEST_F(ChibiFallTest, ASecondFloorContactAfterLandingChangesNothing) {
  ChibiStateMachine& m = Falling();
  Drop(m);
  world->StepFrames(2);
  State* fall = m.currentState();
  // Reports a floor contact by hand while the chibi is already lying there.
  TriggerOf(m).OnFloorInteracted({0, 0, 0}, true);
  EXPECT_EQ(m.currentState(), fall);
  // Covers both waits after landing, 1 s to the impulse and 0.5 s more to the route.
  Seconds(1.6f);
  EXPECT_NE(dynamic_cast<ChibiRunState*>(m.currentState()), nullptr);
}

TEST_F(ChibiFallTest, ChibiKilledWhileGettingUpStillRunsAndDiesAtItsNextLanding) {
  chibiHealth = 10;
  ChibiStateMachine& m = Falling();
  Drop(m);
  world->StepFrames(2);
  // 30 damage against 10 health, dealt after landing while the get-up timers are already running.
  // They still run to their end.
  HealthOf(m).TakeDamage(30, false);
  EXPECT_TRUE(HealthOf(m).IsDead);
  Seconds(1.6f);
  ASSERT_NE(dynamic_cast<ChibiRunState*>(m.currentState()), nullptr);
  EXPECT_LE(HealthOf(m).currentHealth, 0);
  // Read after the first death, so any later difference would be a second payment for the same
  // chibi.
  const int money = Tandrel::PrefManager::GetMoney();
  m.SwitchChibiState(ChibiState::Falling, nullptr);
  HealthOf(m).TakeDamage(5, false);  // no longer applies
  EXPECT_EQ(Tandrel::PrefManager::GetMoney(), money);
  Drop(m);
  world->StepFrames(2);
  // Health stayed at or below zero through the get-up, so this landing leads to the dead state
  // instead of another get-up.
  EXPECT_NE(dynamic_cast<ChibiDeadState*>(m.currentState()), nullptr);
}

TEST_F(ChibiFallTest, TimersOfALeftFallDoNotReachTheChibisNextLife) {
  ChibiStateMachine& m = Falling();
  Drop(m);
  world->StepFrames(2);
  // Goes back to the pool right after landing, while the impulse and the return to the route are
  // still to come.
  ActionManager::ReturnItemToPool(&m.gameObject(), Tandrel::PoolType::Chibi);
  ChibiStateMachine& again = Take({-6, -6.63f, 0});
  // The case proves something only if the pool hands out the same chibi again.
  ASSERT_EQ(&again, &m);
  Seconds(2);
  auto* run = dynamic_cast<ChibiRunState*>(m.currentState());
  ASSERT_NE(run, nullptr);
  // A timer left from the earlier fall would have put the chibi on the way to Start.
  EXPECT_EQ(run->waypoint->gameObject().name(), "Wall");  // reached its spawn route's end, never moved
  EXPECT_NEAR(m.transform().position().x, -4, 0.05f);
}

TEST_F(ChibiFallTest, RagdollLandingOnTheFloorEndsTheFall) {
  engine::GameObject& floor = world->CreateGameObject("Floor");
  floor.transform().SetPosition({0, -7.13f, 0});
  // The top face is at -7.13 + 0.5 = -6.63, the height of the route.
  floor.AddComponent<engine::BoxCollider>().SetSize({30, 1, 4});
  floor.AddComponent<Floor>();
  ChibiStateMachine& m = Take({-6, -2, 0});
  m.SwitchChibiState(ChibiState::Falling, nullptr);
  auto* fall = dynamic_cast<ChibiFallState*>(m.currentState());
  ASSERT_NE(fall, nullptr);
  for (int i = 0; i < 240 && !fall->isFalled; ++i) world->StepFrames(1);
  EXPECT_TRUE(fall->isFalled);
  // Still above the border, so it was the floor contact and not the height that ended the fall.
  EXPECT_GT(m.chibibody->position().y, ChibiFallState::BottomBorder);
  Seconds(1.6f);
  EXPECT_NE(dynamic_cast<ChibiRunState*>(m.currentState()), nullptr);
}

// A ragdoll that comes to rest on a trap, off the floor's end, lands on the nearest floor point:
// alive it gets up there, dead it dies there.
TEST_F(ChibiFallTest, RagdollAtRestOnATrapLandsOnTheNearestFloorPoint) {
  for (const bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "dead" : "alive");
    chibiHealth = 10;
    engine::GameObject& floor = world->CreateGameObject("Floor");
    floor.transform().SetPosition({0, -7.13f, 0});
    // Spans x from -5 to 5, so the floor point nearest to a chibi near x 12 is its end at 5.
    floor.AddComponent<engine::BoxCollider>().SetSize({10, 1, 4});
    floor.AddComponent<Floor>();
    engine::GameObject& trap = world->CreateGameObject("Trap");
    trap.transform().SetPosition({14, 0, 0});
    // Spans x from 4 to 24 with its top at 0.5, just under the chibi. It carries no Floor
    // component, so touching it is no floor contact.
    trap.AddComponent<engine::BoxCollider>().SetSize({20, 1, 4});
    ChibiStateMachine& m = Take({12, 0.6f, 0});
    m.SwitchChibiState(ChibiState::Falling, nullptr);
    if (dead) HealthOf(m).TakeDamage(20, false);
    // Death in the air does not end the fall; the dead chibi must still land.
    ASSERT_NE(dynamic_cast<ChibiFallState*>(m.currentState()), nullptr);
    // Read the state afresh each frame: a dead chibi's landing replaces the fall state at once.
    auto landed = [&m] {
      auto* fall = dynamic_cast<ChibiFallState*>(m.currentState());
      return !fall || fall->isFalled;
    };
    for (int i = 0; i < 6 * 60 && !landed(); ++i) world->StepFrames(1);
    ASSERT_TRUE(landed()) << "still falling at " << m.chibibody->position().y;
    EXPECT_GT(m.chibibody->position().y, 0);  // it never left the trap
    if (dead) {
      auto* deadState = dynamic_cast<ChibiDeadState*>(m.currentState());
      ASSERT_NE(deadState, nullptr);
      EXPECT_NEAR(deadState->rigidbodyPosition.x, 5, 0.01f);
      EXPECT_NEAR(deadState->rigidbodyPosition.y, ChibiFallState::StartYPos, 0.01f);
    } else {
      UntilRunning(m);
      EXPECT_NEAR(m.transform().position().x, 5, 0.05f);
      EXPECT_NEAR(m.transform().position().y, ChibiFallState::StartYPos, 0.01f);
    }
    ActionManager::ReturnItemToPool(&m.gameObject(), Tandrel::PoolType::Chibi);
    // Each round builds its own floor and trap, so this pair goes before the next is made.
    world->Destroy(&floor);
    world->Destroy(&trap);
    world->StepFrames(1);
  }
}

// A body below the bottom border past the floor's end gets up on the floor's end.
TEST_F(ChibiFallTest, ChibiThrownPastTheFloorGetsUpOnIt) {
  engine::GameObject& floor = world->CreateGameObject("Floor");
  floor.transform().SetPosition({0, -7.13f, 0});
  floor.AddComponent<engine::BoxCollider>().SetSize({10, 1, 4});
  floor.AddComponent<Floor>();
  ChibiStateMachine& m = Falling();
  // Below the border, so it lands by height alone, 25 units beyond the floor's end at x -5. The z
  // of 0.5 is within the floor's depth and is kept.
  m.chibibody->transform().SetPosition({-30, -14, 0.5f});
  UntilRunning(m);
  EXPECT_NEAR(m.transform().position().x, -5, 0.05f);  // one frame of running
  EXPECT_NEAR(m.transform().position().z, 0.5f, 0.05f);
}

}  // namespace
