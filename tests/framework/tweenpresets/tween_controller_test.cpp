/*
 * Runs TweenController and TweenExt on plain objects in a stepped world and compares the resulting
 * transforms, velocities and widths with the expected motion. Controller fields are set after
 * AddComponent but before the first step, which is when the tests expect them to take effect.
 * Tolerances absorb the error of whole-frame stepping.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/time.h"
#include "framework/Extensions/TweenController.h"

using namespace TandrelExtension;
using engine::Vec3;

namespace {

class TweenControllerTest : public ::testing::Test {
 protected:
  // Must stay declared before go, whose initializer creates its object in this world.
  engine::World world;
  engine::GameObject& go = world.CreateGameObject("decoration");

  // Yaw in degrees, unwrapped by following small steps.
  float Yaw() const {
    Vec3 f = go.transform().localRotation() * Vec3::Forward();
    // atan2 gives an angle between -180 and 180 degrees. The largest yaw expected here is 90, so
    // the result does not wrap.
    return std::atan2(f.x, f.z) * engine::math::kRad2Deg;
  }
};

TEST_F(TweenControllerTest, DefaultsSpinThirtyDegreesPerSecondEvenWhilePaused) {
  go.AddComponent<TweenController>();
  world.StepSeconds(1.0f);
  EXPECT_NEAR(Yaw(), 30.0f, 0.6f);
  engine::Time::SetTimeScale(0);
  world.StepSeconds(1.0f);
  EXPECT_NEAR(Yaw(), 60.0f, 0.6f);
  engine::Time::SetTimeScale(2);
  world.StepSeconds(1.0f);
  // Double speed still adds only 30 degrees, so the spin follows real time in both directions.
  EXPECT_NEAR(Yaw(), 90.0f, 0.6f);
}

TEST_F(TweenControllerTest, SymmetricalMovementSpansBothSidesOfTheStart) {
  go.transform().SetPosition({0, 5, 0});
  auto& c = go.AddComponent<TweenController>();
  c.type = MovementType::BasicMovement;
  c.movementDirection = MovementDirection::Up;
  c.movementRange = 2;
  c.symmetrical = true;
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 240; ++i) {
    world.Step();
    low = std::min(low, go.transform().position().y);
    high = std::max(high, go.transform().position().y);
  }
  // A start height of 5 with a range of 2 each way gives 3 to 7. The loop's 240 frames are four
  // seconds.
  EXPECT_NEAR(low, 3.0f, 0.05f);
  EXPECT_NEAR(high, 7.0f, 0.05f);
}

TEST_F(TweenControllerTest, RandomDelayStartsWithinItsLimits) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    world.random().InitState(seed);
    float created = engine::Time::time();
    engine::GameObject& d = world.CreateGameObject("d");
    auto& c = d.AddComponent<TweenController>();
    c.randomDelay = true;
    c.randomDelayLimits = {1, 3};
    // The delay is drawn by the first step, so it can be read only after it.
    world.Step();
    EXPECT_GE(c.delay, 1.0f);
    EXPECT_LE(c.delay, 3.0f);
    float started = -1;
    for (int i = 0; i < 300 && started < 0; ++i) {
      world.Step();
      // A dot product of 0.99999 is a turn of about 0.26 degrees, less than one frame of a 30
      // degree per second spin. If the object never turns, started stays -1 and the lower limit
      // check fails.
      if (Vec3::Dot(d.transform().localRotation() * Vec3::Forward(), Vec3::Forward()) < 0.99999f)
        started = engine::Time::time() - created;
    }
    EXPECT_GE(started, 1.0f);
    EXPECT_LE(started, 3.1f);
  }
}

TEST_F(TweenControllerTest, RigidbodyTowardsItselfStaysAtRest) {
  auto& body = go.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  auto& c = go.AddComponent<TweenController>();
  c.type = MovementType::BasicMovement;
  c.isRigidbodyMovementActive = true;
  c.movementRange = 3;
  c.moverBody = &body;
  // The target is the body's own transform, so there is no direction to move in. With gravity off,
  // a velocity could come only from the controller.
  c.dirTransform = &go.transform();
  world.StepSeconds(0.5f);
  EXPECT_EQ(body.velocity(), Vec3{});
  EXPECT_FALSE(body.isKinematic());
}

TEST_F(TweenControllerTest, KillTweensStopsTheMotion) {
  auto& c = go.AddComponent<TweenController>();
  world.StepSeconds(0.5f);
  c.KillTweens();
  float yaw = Yaw();
  world.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(Yaw(), yaw);
}

}  // namespace

#include "engine/render/line_renderer.h"
#include "framework/Extensions/TweenExt.h"

namespace {

TEST(TweenExtTest, DoResizeTweensBothWidthsFromWhereTheyAre) {
  engine::World world;
  auto& line = world.CreateGameObject("line").AddComponent<engine::LineRenderer>();
  line.startWidth = 1;
  line.endWidth = 3;
  TweenExt::DoResize(line, 2, 1, 1.0f);
  world.StepSeconds(0.5f);
  EXPECT_NEAR(line.startWidth, 1.5f, 0.02f);
  EXPECT_NEAR(line.endWidth, 2.0f, 0.02f);
  // 1.1 s in total is past the one-second duration, so both widths must sit exactly on their
  // targets.
  world.StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(line.startWidth, 2.0f);
  EXPECT_FLOAT_EQ(line.endWidth, 1.0f);
}

}  // namespace
