/*
 * Drives the ad mediation component against a scripted ad network at 60 frames a second and checks
 * when, and in what order, it initialises, loads, retries and reports. The timing tests tell the
 * network which loads to fail, then advance through CallClock, which stamps the network's logged
 * calls with the time of their frame. Expected times add up from 0.5 s for the initialisation, 0.5
 * s for a load to answer and the rungs of the retry ladder. The last tests cover the
 * text-to-integer helper behind the ladder's settings and the millisecond timestamp.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/Scripts/TandrelAdvertisementUtils.h"
#include "ads_fixture.h"

using Tandrel::MediationManager;
using Tandrel::TandrelAdvertisementUtils;

namespace {

// Every call the adapter made to the network, with the real time (from the world's start) of the
// frame in which it was made, watched frame by frame.
class CallClock {
 public:
  explicit CallClock(adstest::AdsWorld& ads) : ads_(ads) {}
  void Run(float seconds) {
    // Rounded to the nearest frame, so a float sum that lands just under 10.2 s still gives 612
    // steps.
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
      ads_.world->StepFrames(1);
      // Looking after each single frame keeps a stamp exact to the frame; one look at the end
      // would give all the calls the same time.
      Catch();
    }
  }
  // Calls made since the last look (outside a step) are stamped with the current time.
  void Catch() {
    const auto& calls = ads_.network().calls();
    // The index into the network's growing log makes each call count once. Calls older than this
    // clock are recorded too, at its first look and with that look's time.
    for (; seen_ < calls.size(); ++seen_) made.push_back({ads_.world->time().unscaledTime, calls[seen_]});
  }
  std::vector<double> Times(const std::string& prefix) const {
    std::vector<double> times;
    for (const auto& [t, call] : made)
      if (call.rfind(prefix, 0) == 0) times.push_back(t);
    return times;
  }
  // Gaps between consecutive calls of that kind, rounded to the frame.
  std::vector<double> Gaps(const std::string& prefix) const {
    const auto times = Times(prefix);
    std::vector<double> gaps;
    // Rounding removes the error of summed frame times, so tests can compare gaps exactly: 2.5 s
    // is 150 frames, 4.5 s is 270. Fewer than two calls give an empty list.
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(std::round((times[i] - times[i - 1]) * 60) / 60);
    return gaps;
  }
  std::vector<std::pair<double, std::string>> made;

 private:
  // Held by reference: the world must outlive the clock, so tests declare it first.
  adstest::AdsWorld& ads_;
  size_t seen_ = 0;
};

TEST(MediationTest, FailedLoadsRetryOnTheLadderInRealTimeWhileGameTimeIsFrozen) {
  adstest::AdsWorld ads;
  ads.network().FailNextLoads(services::AdFormat::Interstitial, 5);
  ads.BuildScene();
  ads.world->StepFrames(1);
  // A retry timed in game time would never come due from here on.
  engine::Time::SetTimeScale(0);
  CallClock clock(ads);
  // The first load comes at 3.5 s. Five failures wait 2, 4, 8, 16 and, back at the first rung, 2
  // s, each after 0.5 s of loading, so the sixth load comes at 38 s, one second before the run
  // ends.
  clock.Run(3.5f + 2 + 4 + 8 + 16 + 2 + 5 * 0.5f + 1);
  const auto times = clock.Times("load interstitial");
  ASSERT_EQ(times.size(), 6u);
  EXPECT_NEAR(times[0], 0.5 + 3, 0.05) << "first load 3 s after the initialisation";
  // Each retry waits its rung after the failure, which comes 0.5 s after the load.
  EXPECT_EQ(clock.Gaps("load interstitial"), (std::vector<double>{2.5, 4.5, 8.5, 16.5, 2.5}));
  ads.Seconds(1);
  EXPECT_TRUE(ads.mediation()->IsInterstitialReady()) << "the sixth load filled";
  EXPECT_EQ(ads.mediation()->interstitialRequestTimerIndex, 0) << "a load resets the ladder";
  EXPECT_EQ(engine::Time::timeScale(), 0);
}

TEST(MediationTest, ABannerThatLoadsAfterTwoFailuresStartsTheLadderAgain) {
  adstest::AdsWorld ads;
  ads.network().FailNextLoads(services::AdFormat::Banner, 2);
  ads.BuildScene();
  CallClock clock(ads);
  // Banners are made at 2.5, 5 and 9.5 s; the third loads at 10 s, 0.2 s before the run ends.
  clock.Run(0.5f + 2 + 0.5f + 2 + 0.5f + 4 + 0.5f + 0.2f);
  EXPECT_EQ(clock.Gaps("create banner"), (std::vector<double>{2.5, 4.5}));
  EXPECT_TRUE(Tandrel::ActionManager::IsBannerActive());
  EXPECT_EQ(ads.mediation()->bannerRequestTimerIndex, 0);
  // A later failure of a refresh waits the first rung again.
  ads.network().FailNextLoads(services::AdFormat::Banner, 1);
  Tandrel::ActionManager::OnBannerRefreshRequested();
  // Stamps a call the refresh event made directly; left to the run, it would be recorded a frame
  // late.
  clock.Catch();
  clock.Run(0.5f + 2 + 0.5f + 0.1f);
  const auto loads = clock.Times("load banner");
  // Three creations, the refresh and the banner made again after it: entries 3 and 4 are the last
  // two.
  ASSERT_EQ(loads.size(), 5u);
  EXPECT_NEAR(loads[4] - loads[3], 2.5, 0.02) << "the refresh fails, 2 s later the banner is made again";
}

TEST(MediationTest, FirstLoadsComeInAFixedOrderAfterTheInitialisation) {
  adstest::AdsWorld ads;
  ads.BuildScene();
  CallClock clock(ads);
  clock.Run(6);
  const double init = 0.5;
  ASSERT_EQ(clock.Times("create banner").size(), 1u);
  ASSERT_EQ(clock.Times("load interstitial").size(), 1u);
  ASSERT_EQ(clock.Times("load rewarded").size(), 1u);
  EXPECT_NEAR(clock.Times("create banner")[0] - init, 2, 0.02);
  EXPECT_NEAR(clock.Times("load interstitial")[0] - init, 3, 0.02);
  EXPECT_NEAR(clock.Times("load rewarded")[0] - init, 4, 0.02);
  EXPECT_EQ(clock.made[0].second, "initialize") << "nothing is asked for before the service is up";
}

// An ask 1 s after the initialisation gets its banner 2 s later, while one after 5 s gets it at
// once.
TEST(MediationTest, TheBannerWaitsTwoSecondsAfterTheInitialisationAtMost) {
  struct Case {
    float askAfter;     // seconds after the initialisation
    double createdAfter;  // seconds after the ask
  } cases[] = {{1, 2}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.askAfter);
    adstest::AdsWorld ads;
    // Without the facade: nobody asks for the banner on its own.
    ads.world->CreateGameObject("MediationManager").AddComponent<MediationManager>();
    ads.mediation()->InitSDK("key", {"rw"}, {"banner"}, {"inter"}, false);
    ads.Seconds(0.5f + c.askAfter);
    CallClock clock(ads);
    clock.Catch();
    const double asked = ads.world->time().unscaledTime;
    ads.mediation()->LoadBanner();
    // Catches a banner made inside LoadBanner itself, as the second case expects.
    clock.Catch();
    clock.Run(3);
    const auto created = clock.Times("create banner banner at bottom-center");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NEAR(created[0] - asked, c.createdAfter, 0.02);
  }
}

TEST(MediationTest, ARewardedAdIsAskedForAgainBeforeItsResultIsReported) {
  for (float closeAfter : {3.0f, 9.0f}) {
    SCOPED_TRACE(closeAfter);
    adstest::AdsWorld ads;
    ads.StartAndLoad();
    MediationManager* m = ads.mediation();
    std::vector<std::string> order;
    m->OnRewardedAdResultCallback = [&](RewardedAdResult r) {
      // The newest network call at the moment of the report must already be the reload; a result
      // reported first would find an earlier call here.
      order.push_back(ads.network().calls().back());
      order.push_back(ToString(r));
    };
    m->ShowRewardedVideo();
    ads.Seconds(closeAfter);
    ads.network().Close();
    ads.world->StepFrames(1);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "load rewarded rewarded-main-0a9b");
    // Closing at 9 s is past the 8 s mark and earns the reward; closing at 3 s is not.
    EXPECT_EQ(order[1], closeAfter > 8 ? "Succeeded" : "Skipped");
  }
}

TEST(MediationTest, CallsBeforeTheInitialisationAnswerNoAndLogWhy) {
  adstest::AdsWorld ads;
  ads.world->CreateGameObject("MediationManager").AddComponent<MediationManager>();
  MediationManager* m = ads.mediation();
  EXPECT_FALSE(m->IsRewardedVideoAvailable());
  m->ShowRewardedVideo();
  m->LoadBanner();
  EXPECT_TRUE(ads.world->log().Contains(engine::LogLevel::Error, "not initialised properly"));
  // Without InitSDK there is no ladder: a failure reloads nothing.
  ads.network().Configure([] {
    // With a fill rate of 0 no load succeeds, so any retry would show up as an extra load.
    auto s = adstest::ExactNetwork();
    s.fillRate = 0;
    return s;
  }());
  m->_interstitialAdUnits = {"inter"};
  // Starting the network directly bypasses InitSDK, which builds the retry timers, so the ad unit
  // above is set by hand.
  ads.network().InitializeSdk();
  ads.Seconds(1);
  m->RequestInterstitial("inter");
  ads.Seconds(20);
  EXPECT_TRUE(ads.world->log().Contains(engine::LogLevel::Error, MediationManager::kTimersMissingError));
  int loads = 0;
  for (const auto& c : ads.network().calls()) loads += c.rfind("load interstitial", 0) == 0;
  EXPECT_EQ(loads, 2) << "its own and the first load after the initialisation, none retried";
}

TEST(AdHelpersTest, TextsToIntegersKeepOnlyWholeNumbers) {
  struct Case {
    std::vector<std::string> texts;
    std::vector<int> expected;
  } cases[] = {
      {{"2", "x", "8", "16"}, {2, 8, 16}},
      {{"2", "four", "8"}, {2, 8}},
      {{" 3 ", "+5", "-7", "1.5", "", "99999999999", "2147483647", "0x10"}, {3, 5, -7, 2147483647}},
  };
  // Surrounding blanks and a sign are accepted; fractions, hexadecimal, empty texts and values
  // beyond int are dropped, and the rest keep their order.
  for (const Case& c : cases) EXPECT_EQ(TandrelAdvertisementUtils::ConvertStringListToInt(c.texts), c.expected);

  adstest::AdsWorld ads;
  ads.world->CreateGameObject("MediationManager").AddComponent<MediationManager>();
  // Set before InitSDK, which turns the texts into the timers.
  ads.mediation()->defaultTimerList = {"2", "x", "8"};
  ads.mediation()->InitSDK("key", {"rw"}, {"banner"}, {"inter"}, false);
  EXPECT_EQ(*ads.mediation()->timers, (std::vector<int>{2, 8}));
}

TEST(AdHelpersTest, TimestampsFollowTheClock) {
  engine::World world;
  const int64_t before = TandrelAdvertisementUtils::Timestamp();
  world.StepFrames(60);
  // Sixty frames make exactly 1000 ms; cutting each frame to 16 whole milliseconds would give 960.
  EXPECT_EQ(TandrelAdvertisementUtils::Timestamp() - before, 1000);
  EXPECT_GE(before, TandrelAdvertisementUtils::kManualClockEpochMs);
}

}  // namespace
