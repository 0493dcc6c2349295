/*
 * Taps, a key and direct calls act on the GameSpeedManager, and the multiplier is read back
 * through ActionManager while the fixture records each speed event. The multiplier runs from 1 to
 * 2 in steps of 0.1 a tap, waits one second after the last tap and then drains back over five.
 * Time passes only in stepped frames, so the gaps between taps count towards that wait. The last
 * tests send freeze requests to the TimeScaleController and check its count and the time scale.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/particle_system.h"
#include "engine/time/time.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Speed/FireRateBar.h"
#include "game/Scripts/Speed/GameSpeedManager.h"
#include "game/Scripts/Speed/TimeScaleController.h"
#include "game/screen/screen_fixture.h"

namespace {

using Tandrel::ActionManager;

class SpeedTest : public screentest::ScreenFixture {
 protected:
  SpeedTest() {
    speed = &world->CreateGameObject("GameSpeedManager").AddComponent<GameSpeedManager>();
    // The listener is in place before the first stepped frame, so an event raised on that frame
    // would be recorded.
    ActionManager::OnSpeedChanged.Add([this](float value, engine::Vec2) { changes.push_back(value); });
    world->StepFrames(1);
  }
  // A tap on the field every `gapFrames` frames.
  void Taps(int count, int gapFrames = 6) {
    for (int i = 0; i < count; ++i) {
      script().TapNow(At(0.5f, 0.5f));
      world->StepFrames(gapFrames);
    }
  }
  float Multiplier() { return ActionManager::SpeedMultiplier(); }

  GameSpeedManager* speed = nullptr;
  std::vector<float> changes;
};

TEST_F(SpeedTest, TenQuickTapsRaiseTheMultiplierFromOneToTwo) {
  EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
  EXPECT_TRUE(changes.empty()) << "the floor is set without an event";
  Taps(9);
  // Nine taps give 1 + 9 * 0.1 = 1.9, and the tenth reaches the ceiling.
  EXPECT_NEAR(Multiplier(), 1.9f, 1e-4);
  Taps(1);
  EXPECT_NEAR(Multiplier(), 2.0f, 1e-4);
  ASSERT_EQ(changes.size(), 10u);
  // At the ceiling a further tap still raises the event and restarts the wait.
  Taps(1);
  EXPECT_NEAR(Multiplier(), 2.0f, 1e-4);
  EXPECT_EQ(changes.size(), 11u);
}

TEST_F(SpeedTest, DrainStartsOneSecondAfterTheLastTapAndTakesFiveSecondsFromTwo) {
  Taps(10, 2);
  ASSERT_NEAR(Multiplier(), 2.0f, 1e-4);
  Seconds(0.9f);
  EXPECT_NEAR(Multiplier(), 2.0f, 1e-4) << "still waiting";
  // This is 3.6 s after the last tap, so about 2.6 s into the drain: 2 - 2.6 / 5 = 1.48, within
  // the tolerance.
  Seconds(0.2f + 2.5f);
  EXPECT_NEAR(Multiplier(), 1.5f, 0.03f) << "half way through a linear five-second drain";
  // Now 4.9 s into the drain, just short of its end; the 0.3 s below carry it past.
  Seconds(2.3f);
  EXPECT_GT(Multiplier(), 1.0f) << "the drain lasts 2 / 0.4 = 5 s";
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
}

TEST_F(SpeedTest, TapDuringTheDrainStopsItAndRaisesFromWhereItWas) {
  Taps(10, 2);
  Seconds(1.0f + 2.5f);
  const float during = Multiplier();
  ASSERT_LT(during, 1.9f);
  Taps(1, 1);
  const float after = Multiplier();
  // The tolerance covers what drains in the frame or so around the tap.
  EXPECT_NEAR(after, during + 0.1f, 0.02f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(Multiplier(), after) << "the drain was killed; the wait runs again";
}

TEST_F(SpeedTest, TapsOverTheInterfaceAreIgnored) {
  engine::Canvas& canvas = MakeCanvas();
  // The row covers the lowest 20 per cent, so a tap at 0.1 hits it and one at 0.6 reaches the
  // field.
  MakeImage(canvas, "Button Row", {0, 0}, {1, 0.2f});
  world->StepFrames(1);
  script().TapNow(At(0.5f, 0.1f));
  world->StepFrames(3);
  EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
  EXPECT_TRUE(changes.empty());
  script().TapNow(At(0.5f, 0.6f));
  world->StepFrames(3);
  EXPECT_NEAR(Multiplier(), 1.1f, 1e-4);
}

TEST_F(SpeedTest, AutoClickHoldsTheCeilingAndIgnoresTaps) {
  speed->ActivateAutoClick();
  EXPECT_FLOAT_EQ(Multiplier(), 2.0f);
  Taps(3);
  // Three seconds outlast the usual wait by two, enough for an ordinary drain to show as a drop of
  // 0.4.
  Seconds(3);
  EXPECT_FLOAT_EQ(Multiplier(), 2.0f);
  speed->FinishAutoClick();
  // There is no extra second here, unlike after the debug key: the drain has to begin as soon as
  // the auto click finishes.
  Seconds(5.1f);
  EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
}

TEST_F(SpeedTest, DebugKeyHoldsTheCeilingUntilPressedAgain) {
  script().KeyPressNow(engine::KeyCode::C);
  world->StepFrames(2);
  EXPECT_TRUE(speed->debugClick);
  EXPECT_FLOAT_EQ(Multiplier(), 2.0f);
  Seconds(3);
  EXPECT_FLOAT_EQ(Multiplier(), 2.0f);
  script().KeyPressNow(engine::KeyCode::C);
  world->StepFrames(2);
  EXPECT_FALSE(speed->debugClick);
  Seconds(1.0f + 5.1f);
  EXPECT_FLOAT_EQ(Multiplier(), 1.0f);
}

TEST_F(SpeedTest, BarStartsEmptyAndItsFillAndParticlesFollowTheMultiplier) {
  engine::Canvas& canvas = MakeCanvas();
  engine::Image& fill = MakeImage(canvas, "Fill", {0, 0.9f}, {1, 1});
  fill.SetRaycastTarget(false);
  engine::GameObject& barObject = world->CreateGameObject("Bar");
  auto& particles = barObject.AddComponent<engine::ParticleSystem>();
  // Set before the bar wakes, because the bar keeps this rate as its full value and then sets the
  // emission to zero.
  particles.emission.rateOverTimeMultiplier = 40;
  world->SuspendAwake();
  auto& bar = world->CreateGameObject("Speed Bar").AddComponent<FireRateBar>();
  bar.fillImage = &fill;
  bar.fireRateParticles = {&particles};
  world->ResumeAwake();
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.0f);
  EXPECT_FLOAT_EQ(particles.emission.rateOverTimeMultiplier, 0.0f);
  ASSERT_EQ(bar.fireRateParticleData.size(), 1u);
  EXPECT_FLOAT_EQ(bar.fireRateParticleData[0].emissionRateOverTime, 40.0f);

  // Five taps give 1.5, half way from 1 to 2, so the fill is 0.5 and the emission 0.5 * 40 = 20.
  Taps(5, 2);
  EXPECT_NEAR(fill.fillAmount(), 0.5f, 1e-4);
  EXPECT_NEAR(particles.emission.rateOverTimeMultiplier, 20.0f, 1e-3);
  Taps(5, 2);
  EXPECT_NEAR(fill.fillAmount(), 1.0f, 1e-4);
  EXPECT_NEAR(particles.emission.rateOverTimeMultiplier, 40.0f, 1e-3);
}

// Freeze requests and releases in order, with the time scale and count after the last one.
struct FreezeCase {
  const char* name;
  std::vector<bool> requests;
  float timeScale;
  int count;
};

class TimeScaleTest : public screentest::ScreenFixture, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(TimeScaleTest, CountedFreeze) {
  auto& controller = world->CreateGameObject("TimeScaleController").AddComponent<TimeScaleController>();
  // No frame is stepped after the controller is added, so it must already be listening at this
  // point.
  for (bool stop : GetParam().requests) ActionManager::ChangeTimeScaleStatus(stop);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), GetParam().timeScale);
  EXPECT_EQ(controller.stopRequestCount, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TimeScaleTest,
    ::testing::Values(FreezeCase{"OneFreeze", {true}, 0, 1}, FreezeCase{"FreezeAndRelease", {true, false}, 1, 0},
                      FreezeCase{"TwoOpenOneClosedStaysFrozen", {true, true, false}, 0, 1},
                      FreezeCase{"TwoOpenTwoClosed", {true, true, false, false}, 1, 0},
                      FreezeCase{"ReleaseWithoutFreezeIgnored", {false}, 1, 0},
                      FreezeCase{"ExtraReleaseIgnored", {true, false, false, true}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });


}  // namespace
