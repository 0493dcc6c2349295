// The moving kinds: the spike's stroke and chase, the spin and its reversal, the thrower's balls and
// the jumper's bounce.
#include <gtest/gtest.h>

#include <cmath>

#include "field_fixture.h"

namespace fieldtest {
namespace {

class TrapKindsTest : public FieldFixture, public ::testing::Test {
 protected:
  // Loading in the constructor gives every test a running field of its own, since gtest builds a
  // new fixture object for each.
  TrapKindsTest() { Load(); }
  // Steps until `seconds` of game time have passed since `since` (a value of Time::time).
  void Until(double since, double seconds) {
    while (world->time().time < since + seconds - 1e-6) Frames(1);
  }
  // Balls waiting in the pool do not show up here; the selling test relies on that when it expects
  // an empty list while the queue has grown.
  std::vector<Ball*> FlyingBalls() const {
    std::vector<Ball*> out;
    for (Ball* b : world->FindObjectsOfType<Ball>()) out.push_back(b);
    return out;
  }
};

// One cycle takes 4.6 seconds: out until 2.0, rest until 2.3, back until 4.3, rest until 4.6. The
// last check at 6.65 lies just after the end of the second stroke, 4.6 + 2.0 = 6.6.
TEST_F(TrapKindsTest, TheSpikeStrokesOutInTwoSecondsRestsAndIsBackAtFourPointThree) {
  auto* spike = static_cast<SpikeObstacle*>(Place(ObstacleType::Spike, 4));
  const double t0 = world->time().time;
  const Vec3 first = Cell(4)->transform().position();
  const Vec3 target = first + Vec3{0, 1, 0};
  auto at = [&](Vec3 p) { return Vec3::Distance(spike->spikebody->position(), p) < 0.001f; };
  struct Check {
    double seconds;
    bool atFirst;
    bool atTarget;
  };
  // The body reaches each target at the next physics step, so each check stands a few frames off an edge.
  for (Check c : {Check{1.0, false, false}, Check{1.9, false, false}, Check{2.05, false, true},
                  Check{2.25, false, true}, Check{2.4, false, false}, Check{4.2, false, false},
                  Check{4.35, true, false}, Check{4.55, true, false}, Check{4.7, false, false},
                  Check{6.65, false, true}}) {
    Until(t0, c.seconds);
    EXPECT_EQ(at(first), c.atFirst) << c.seconds;
    EXPECT_EQ(at(target), c.atTarget) << c.seconds;
  }
}

TEST_F(TrapKindsTest, PickingASpikeUpRetractsItAndDroppingItStartsAFullStroke) {
  auto* spike = static_cast<SpikeObstacle*>(Place(ObstacleType::Spike, 4));
  Seconds(1);
  const Vec3 first = Cell(4)->transform().position();
  ASSERT_GT(Vec3::Distance(spike->spikebody->position(), first), 0.2f);
  const size_t running = world->sequences().RunningCount();
  // The state is set again on each of three frames; the number of running sequences must stay the
  // same, so a repeat may not leave another one running.
  for (int frame = 0; frame < 3; ++frame) {
    spike->SetState(ObstacleState::Dragging);
    Frames(1);
  }
  EXPECT_EQ(world->sequences().RunningCount(), running);
  EXPECT_LT(Vec3::Distance(spike->spikebody->position(), first), 0.001f);
  // It follows the trap while held.
  spike->SetPositionInstante(first + Vec3{1, 0, -1});
  Frames(3);
  EXPECT_LT(Vec3::Distance(spike->spikebody->position(), first + Vec3{1, 0, -1}), 0.001f);

  spike->ReturnToLocatedCell();
  // Time counts from the drop: about half way after 1 second and at the target just after 2. A
  // stroke resumed where it was interrupted would arrive a second earlier.
  const double t0 = world->time().time;
  Until(t0, 1.0);
  const float half = Vec3::Distance(spike->spikebody->position(), first);
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  Until(t0, 2.05);
  EXPECT_LT(Vec3::Distance(spike->spikebody->position(), first + Vec3{0, 1, 0}), 0.001f);
}

TEST_F(TrapKindsTest, EachTurnReversesTheSpinSoTwoTurnsSpinTheFirstWayAgain) {
  auto* turn = static_cast<TurnObstacle*>(Place(ObstacleType::Turn, 4));
  Frames(2);
  engine::Transform& bar = turn->capsulebody->transform();
  auto spin = [&] {
    const engine::Quat before = bar.localRotation();
    Seconds(0.5f);
    // The rotation since the first reading, whatever angle the bar stood at. Half a second gives
    // 45 degrees, well under 180, so the sign after the mapping below tells the direction.
    const engine::Quat delta = before.Inverse() * bar.localRotation();
    const Vec3 e = delta.EulerAngles();
    return std::round(e.z > 180 ? e.z - 360 : e.z);
  };
  // A turn jumps the whole trap by 45 degrees; the spin is read once the bar has caught up.
  EXPECT_EQ(spin(), 45);
  turn->Rotate(true);
  Frames(3);
  EXPECT_EQ(spin(), -45);
  turn->Rotate(true);
  Frames(3);
  EXPECT_EQ(spin(), 45);
  // Held by the player it goes on spinning.
  turn->SetState(ObstacleState::Dragging);
  EXPECT_EQ(spin(), 45);
}

TEST_F(TrapKindsTest, OneBallAtATimeFliesThroughTwoChibisHurtingAndPushingBoth) {
  ObstacleBase* thrower = Place(ObstacleType::BallThrower, 10);
  // Out of the way of the thrower's glide from the origin to its cell.
  Frames(12);
  const Vec3 base = Cell(10)->transform().position();
  // Both volumes lie on the ball's way up, 2 and 3.5 above the cell, so one ball has to pass
  // through the first to reach the second.
  Health& low = HitVolume(base + Vec3{0, 2, 0});
  Health& high = HitVolume(base + Vec3{0, 3.5f, 0});
  std::vector<Vec3> pushes;
  for (Health* h : {&low, &high}) h->OnBallInteracted.Add([&](Vec3 d) { pushes.push_back(d); });
  int mostInFlight = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    // Sampled after each frame of both loops, 3 seconds in all, so a second ball alive beside the
    // first would raise it above 1.
    mostInFlight = std::max<int>(mostInFlight, static_cast<int>(FlyingBalls().size()));
  }
  EXPECT_FLOAT_EQ(low.currentHealth, 95);
  EXPECT_FLOAT_EQ(high.currentHealth, 95);
  ASSERT_EQ(pushes.size(), 2u);
  for (Vec3 d : pushes) EXPECT_LT(Vec3::Distance(d, thrower->transform().up()), 0.01f);
  // The next ball comes when the first one's lifetime is over.
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    mostInFlight = std::max<int>(mostInFlight, static_cast<int>(FlyingBalls().size()));
  }
  EXPECT_EQ(mostInFlight, 1);
  // Each ball takes 5, so going from 95 to 85 means two more balls hit in the 2 seconds of the
  // second loop.
  EXPECT_FLOAT_EQ(low.currentHealth, 85);
}

TEST_F(TrapKindsTest, ABallAtRestStillHurtsAndPushesNowhere) {
  Health& chibi = HitVolume({4, 6, 0});
  // Starts at a value that is not zero, so the zero below proves the listener was called with it.
  Vec3 push{9, 9, 9};
  chibi.OnBallInteracted.Add([&](Vec3 d) { push = d; });
  engine::GameObject* item = ActionManager::GetItemFromPool(Tandrel::PoolType::Ball, {4, 9, 0}, nullptr);
  auto* ball = item->GetComponent<Ball>();
  ball->damageAmount = 7;
  Frames(2);
  // Moved by hand, the ball has no flight direction to give; its damage still counts, 100 - 7 =
  // 93.
  item->transform().SetPosition({4, 6, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(chibi.currentHealth, 93);
  EXPECT_EQ(push, Vec3{});
}

TEST_F(TrapKindsTest, SellingAThrowerPutsItsBallInFlightBackInThePoolAtOnce) {
  ObstacleBase* thrower = Place(ObstacleType::BallThrower, 10);
  Seconds(0.8f);
  ASSERT_EQ(FlyingBalls().size(), 1u);
  auto* pools = world->FindObjectOfType<Tandrel::PoolManager>();
  const size_t idle = pools->Find("Ball")->queue.size();
  world->FindObjectOfType<TrashCan>()->OnObstacleRealased(thrower, {});
  EXPECT_TRUE(FlyingBalls().empty());
  EXPECT_EQ(pools->Find("Ball")->queue.size(), idle + 1);
  // Two seconds outlast a ball's flight, so a throw or a return still timed for the sold thrower
  // would have happened by then.
  Seconds(2);
  EXPECT_TRUE(FlyingBalls().empty());
  EXPECT_FALSE(world->log().Contains(engine::LogLevel::Error, "Pool Contains"));
}

TEST_F(TrapKindsTest, ATurnedThrowerThrowsAlongItsTurnedUpAxis) {
  ObstacleBase* thrower = Place(ObstacleType::BallThrower, 10);
  thrower->Rotate(true);
  Seconds(0.7f);
  std::vector<Ball*> balls = FlyingBalls();
  ASSERT_EQ(balls.size(), 1u);
  const Vec3 v = balls[0]->ballbody->velocity();
  EXPECT_NEAR(v.Length(), throwPower, 0.01f);
  // Up turned by -45 degrees about z points to (sin 45, cos 45), which is sqrt(0.5) for both.
  EXPECT_LT(Vec3::Distance(v.Normalized(), Vec3{std::sqrt(0.5f), std::sqrt(0.5f), 0}), 0.01f);
}

TEST_F(TrapKindsTest, ThreeContactsWithinASecondGiveOneBounceAndThreeHurts) {
  auto* jumper = static_cast<JumperObstacle*>(Place(ObstacleType::Jumper, 4));
  Frames(20);
  const Vec3 top = Cell(4)->transform().position();
  // Read after the 20 frames, so the trap's glide to its cell does not shift the height the later
  // checks compare with.
  const float rest = jumper->followerRb->position().y;
  std::vector<Health*> chibis;
  for (int i = 0; i < 3; ++i) chibis.push_back(&HitVolume(top + Vec3{0, 6.0f + i, 0}));
  Frames(2);
  int bounces = 0;
  bool was = false;
  float lowest = rest, highest = rest;
  for (int frame = 0; frame < 120; ++frame) {
    // The contacts come at frames 0, 18 and 36, that is at 0, 0.3 and 0.6 seconds; until then the
    // chibis wait 6 to 8 units above.
    if (frame % 18 == 0 && frame / 18 < 3) chibis[frame / 18]->transform().SetPosition(top);
    Frames(1);
    // Counts only the change from still to bouncing, so a bounce that lasts many frames counts
    // once.
    if (jumper->IsBouncing() && !was) ++bounces;
    was = jumper->IsBouncing();
    lowest = std::min(lowest, jumper->followerRb->position().y);
    highest = std::max(highest, jumper->followerRb->position().y);
  }
  EXPECT_EQ(bounces, 1);
  for (Health* h : chibis) EXPECT_FLOAT_EQ(h->currentHealth, 95);
  // The platform rode the coil down and up past its rest, and settled back.
  EXPECT_LT(lowest, rest - 0.1f);
  EXPECT_GT(highest, rest + 0.1f);
  Seconds(1);
  EXPECT_FALSE(jumper->IsBouncing());
  EXPECT_NEAR(jumper->followerRb->position().y, rest, 0.001f);
}

}  // namespace
}  // namespace fieldtest
