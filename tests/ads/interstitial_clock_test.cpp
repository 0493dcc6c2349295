#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ads/Scripts/InterstitialListener.h"
#include "ads_fixture.h"
#include "engine/input/input_system.h"
#include "framework/Scripts/GameManager.h"

using Tandrel::ActionManager;
using Tandrel::GameManager;
using Tandrel::InterstitialListener;

namespace {

// The clock alone in a scene "Main" that can be reloaded; the coffee break is played by the test,
// which records when each request came (real seconds) and answers it as told.
struct ClockScene {
  ClockScene() {
    ads.world->scenes().Register("Main", 1, [](engine::World& w) {
      w.CreateGameObject("InterstitialListener").AddComponent<InterstitialListener>();
    });
    ads.world->LoadSceneNow("Main");
    ads.world->StepFrames(1);
    InstallBreak();
  }
  // The hub is new after every scene load: the stand-in coffee break joins it again.
  void InstallBreak() {
    ActionManager::OnInterstitialCoffeeBreakRequested.Add(
        [this](const std::function<void(bool)>& ready, const std::function<void()>& done) {
          requests.push_back(Now());
          if (!answerReady) {
            ready(false);
            return;
          }
          ready(true);
          pendingDone = done;
        });
  }
  double Now() const { return ads.world->time().unscaledTime; }
  void Play() { GameManager::Instance()->GameStart(); }
  void Reload() {
    ActionManager::ClearActionManagerData();
    ads.world->LoadScene("Main");
    ads.world->StepFrames(1);
    InstallBreak();
  }
  // Ends the running break as the coffee break does once its interstitial has closed.
  void FinishBreak() {
    auto done = std::move(pendingDone);
    pendingDone = nullptr;
    if (done) done();
  }
  // Seconds from `from` to each request, rounded to a tenth.
  std::vector<double> Since(double from) const {
    std::vector<double> out;
    for (double t : requests) out.push_back(std::round((t - from) * 10) / 10);
    return out;
  }

  adstest::AdsWorld ads;
  std::vector<double> requests;
  bool answerReady = true;
  std::function<void()> pendingDone;
};

class ClockTest : public ::testing::Test, public ClockScene {};

TEST_F(ClockTest, TheFirstBreakComesAPeriodAfterThePlayAndTheNextAPeriodAfterItsEnd) {
  ads.Seconds(3);  // nothing counts before the first play
  const double play = Now();
  Play();
  ads.Seconds(74.5f);
  EXPECT_TRUE(requests.empty());
  ads.Seconds(1);
  ASSERT_EQ(Since(play), std::vector<double>{75});
  ads.Seconds(8);  // the break lasts 8 s
  const double end = Now();
  FinishBreak();
  ads.Seconds(76);
  EXPECT_EQ(Since(end).back(), 75);
}

TEST_F(ClockTest, ARefusedRequestCostsAWholeNewPeriod) {
  answerReady = false;
  const double play = Now();
  Play();
  ads.Seconds(151);
  EXPECT_EQ(Since(play), (std::vector<double>{75, 150}));
}

TEST_F(ClockTest, RewardedAdsHoldTheClockAndAWatchedOneStartsItAgain) {
  struct Case {
    const char* name;
    bool watched;
    double expected;  // seconds from the end of the 30 s ad to the request
  } cases[] = {{"watched to its reward", true, 75}, {"skipped", false, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    // A fresh period in a fresh process would need a new world; the first play starts this one.
    InterstitialListener::Instance()->StartInterTimer();
    ads.Seconds(20);
    ActionManager::OnRWStatusChanged(true);
    ads.Seconds(30);
    if (c.watched) ActionManager::OnRewardedWatched();
    ActionManager::OnRWStatusChanged(false);
    const double adEnd = Now();
    ads.Seconds(80);
    ASSERT_FALSE(requests.empty());
    EXPECT_NEAR(requests[0] - adEnd, c.expected, 1.05);
    FinishBreak();
    InterstitialListener::Instance()->StopAllSequences();
  }
}

TEST_F(ClockTest, AFrozenGameDoesNotStopTheClock) {
  const double play = Now();
  Play();
  engine::Time::SetTimeScale(0);
  ads.Seconds(76);
  EXPECT_EQ(Since(play), std::vector<double>{75});
}

// A press in progress when the period ends keeps the request back until the finger lifts; the
// seconds of the press still count, so a press inside the period changes nothing.
TEST_F(ClockTest, AFingerOnTheScreenHoldsTheRequestUntilItLifts) {
  struct Case {
    const char* name;
    float pressAt, pressSeconds;  // from the play
    double expected;              // seconds from the play to the request
  } cases[] = {
      // The press starts a frame late and the request comes the frame after the release.
      {"held across the end of the period", 74, 3, 77 + 2.0 / 60},
      {"lifted before the end", 70, 3, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    InterstitialListener::Instance()->StartInterTimer();
    const double play = Now();
    ads.Seconds(c.pressAt);
    engine::InputSystem::Of(*ads.world)->scripted().TapNow({100, 100}, static_cast<int>(c.pressSeconds * 60));
    ads.Seconds(10);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NEAR(requests[0] - play, c.expected, 0.5 / 60);
    FinishBreak();
    InterstitialListener::Instance()->StopAllSequences();
  }
}

// A panel that holds the game still (the shop, the settings) and the connection-error panel keep the
// request back until they close, and their seconds still count: a visit inside the period changes
// nothing, one across its end gets the break on closing.
TEST_F(ClockTest, HoldingPanelsAndTheConnectionPanelHoldTheRequestUntilTheyClose) {
  // Two holds at once (an ad over the open shop) keep it back until the last has gone.
  const std::function<void()> openPanels = [] {
    ActionManager::ChangeTimeScaleStatus(true);
    ActionManager::ChangeTimeScaleStatus(true);
  };
  const std::function<void()> closePanels = [] {
    ActionManager::ChangeTimeScaleStatus(false);
    ActionManager::ChangeTimeScaleStatus(false);
    ActionManager::ChangeTimeScaleStatus(false);  // one release too many is ignored
  };
  const std::function<void()> goOffline = [] { ActionManager::OnInternetConnectionFailed(); };
  const std::function<void()> retried = [] { ActionManager::OnInternetConnectionSuccess(); };
  struct Case {
    const char* name;
    const std::function<void()>& open;
    const std::function<void()>& close;
    float openAt, openSeconds;  // from the play
    double expected;            // seconds from the play to the request
  } cases[] = {
      {"panels open across the end of the period", openPanels, closePanels, 70, 20, 90},
      {"panels closed before the end", openPanels, closePanels, 60, 10, 75},
      {"offline across the end of the period", goOffline, retried, 74, 30, 104},
      {"back online before the end", goOffline, retried, 10, 30, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    InterstitialListener::Instance()->StartInterTimer();
    const double play = Now();
    ads.Seconds(c.openAt);
    c.open();
    ads.Seconds(c.openSeconds);
    EXPECT_TRUE(requests.empty());
    c.close();
    ads.Seconds(static_cast<float>(c.expected - c.openAt - c.openSeconds) + 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NEAR(requests[0] - play, c.expected, 1.5 / 60);
    FinishBreak();
    InterstitialListener::Instance()->StopAllSequences();
  }
}

TEST_F(ClockTest, ThePeriodRunsOnAcrossALevelChange) {
  const double play = Now();
  Play();
  ads.Seconds(50);
  Reload();
  ads.Seconds(10);
  const double nextPlay = Now();
  Play();
  ads.Seconds(16);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NEAR(requests[0] - nextPlay, 15, 0.1);
  EXPECT_NEAR(requests[0] - play, 75, 0.1);
  EXPECT_EQ(ads.world->FindObjectsOfType<InterstitialListener>().size(), 1u);
  // Later plays do not start a second clock.
  FinishBreak();
  Play();
  ads.Seconds(80);
  EXPECT_EQ(requests.size(), 2u);
}

TEST(ClockSwitchTest, AZeroPeriodAsksAtOnceAndTheSwitchTurnsTheClockOff) {
  struct Case {
    const char* name;
    std::vector<Tandrel::RemoteKey> remote;
    bool answerReady;
    // requests within the first second after the play, and when the first came
    size_t requestsInASecond;
    double first;
  } cases[] = {
      {"a zero period: the request at the play", {{"interstitial_time", "0"}}, true, 1, 0},
      // A refused request costs a whole new period, here none: once a frame, never in a loop.
      {"a zero period refused: once a frame", {{"interstitial_time", "0"}}, false, 61, 0},
      {"a period below zero counts as zero", {{"interstitial_time", "-5"}}, true, 1, 0},
      {"interstitials switched off", {{"interstitial_active", "false"}, {"interstitial_time", "0"}}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adstest::FetchedValues values(c.remote);
    ClockScene s;
    s.answerReady = c.answerReady;
    const double play = s.Now();
    s.Play();
    s.ads.Seconds(1);
    EXPECT_EQ(s.requests.size(), c.requestsInASecond);
    if (!s.requests.empty()) {
      EXPECT_NEAR(s.requests[0] - play, c.first, 1e-6);
    }
  }
}

}  // namespace
