/*
 * Checks the simulated ad network against a world's clock: which callbacks come, on which frame
 * and in what order, for loads, shows, rewards, revenue and closing. The fixture's listener turns
 * callbacks into log lines, and its tests initialise the network, request ads, step the world and
 * then search the log. Tests that compare several configurations or seeds build a local world for
 * each, so that no network state carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "services/ads/ad_network.h"

using services::AdFormat;
using services::AdInfo;
using services::AdNetwork;
using services::AdNetworkSettings;

namespace {

// A world with a network whose callbacks are written down as "<frame> <what> <unit>".
class AdNetworkTest : public ::testing::Test {
 protected:
  AdNetworkTest() { Attach(network()); }

  AdNetwork& network() { return AdNetwork::Of(world); }

  // Passing an owner ties the listener to that object's life; null leaves it without one. A second
  // call replaces the listener set before.
  void Attach(AdNetwork& n, const engine::Object* owner = nullptr) {
    services::AdNetworkListener l;
    // The callbacks each hold their own copy of note, because the local one is gone when Attach
    // returns. Only the fixture has to outlive them.
    auto note = [this](const std::string& what) {
      log.push_back(std::to_string(world.time().frameCount) + " " + what);
    };
    l.sdkInitialized = [note](const std::string&) { note("init"); };
    l.interstitialLoaded = [note](const std::string& u, const AdInfo&) { note("i-loaded " + u); };
    l.interstitialLoadFailed = [note](const std::string& u, const std::string& m) { note("i-failed " + u + " " + m); };
    l.interstitialDisplayed = [note](const std::string& u, const AdInfo&) { note("i-shown " + u); };
    l.interstitialDisplayFailed = [note](const std::string& u, const std::string& m, const AdInfo&) {
      note("i-display-failed " + u + " " + m);
    };
    l.interstitialHidden = [note](const std::string& u, const AdInfo&) { note("i-hidden " + u); };
    l.rewardedLoaded = [note](const std::string& u, const AdInfo&) { note("r-loaded " + u); };
    l.rewardedDisplayed = [note](const std::string& u, const AdInfo&) { note("r-shown " + u); };
    l.rewardedDisplayFailed = [note](const std::string& u, const std::string& m, const AdInfo&) {
      note("r-display-failed " + u + " " + m);
    };
    l.rewardedReceivedReward = [note](const std::string& u, const services::AdReward&, const AdInfo&) {
      note("r-reward " + u);
    };
    l.rewardedHidden = [note](const std::string& u, const AdInfo&) { note("r-hidden " + u); };
    l.bannerLoaded = [note](const std::string& u, const AdInfo&) { note("b-loaded " + u); };
    l.revenuePaid = [note](const std::string& u, const AdInfo& info) {
      // Logs whether money was paid and not how much, so tests can match the line without knowing
      // the amount.
      note("revenue " + u + (info.revenue > 0 ? " paid" : " zero"));
    };
    n.SetListener(std::move(l), owner);
  }

  // Equal minimum and maximum leave no random latency: a load answers after exactly 1 s, so
  // stepping 1.1 s is enough. A rewarded ad earns its reward at 8 s and ends at 10 s.
  AdNetworkSettings Fixed() {
    AdNetworkSettings s;
    s.initLatency = 0.5f;
    s.loadLatencyMin = s.loadLatencyMax = 1.0f;
    s.interstitialLength = 5;
    s.rewardedLength = 10;
    s.rewardedWatchTime = 8;
    return s;
  }
  // The 0.6 s step is just past the 0.5 s latency in Fixed, so those settings have to be
  // configured first.
  void Init() {
    network().InitializeSdk();
    world.StepSeconds(0.6f);
  }
  // Compares everything after the first space, so "66 i-loaded inter" matches "i-loaded inter".
  // The match is exact: "revenue inter" would not find "revenue inter paid".
  bool Logged(const std::string& what) const {
    for (const auto& line : log)
      if (line.substr(line.find(' ') + 1) == what) return true;
    return false;
  }
  // Gives the frame of the first matching line, or -1 if there is none. Clear the log before
  // repeating a scenario, or the older line is found.
  int FrameOf(const std::string& what) const {
    for (const auto& line : log)
      if (line.substr(line.find(' ') + 1) == what) return std::stoi(line.substr(0, line.find(' ')));
    return -1;
  }

  engine::World world;
  std::vector<std::string> log;
};

TEST_F(AdNetworkTest, LoadsAnswerAfterTheirLatencyFilledOrNot) {
  struct Case {
    const char* name;
    double fillRate;
    int injected;
    bool init;
    std::string expected;
  } cases[] = {
      {"filled", 1.0, 0, true, "i-loaded inter"},
      {"no fill", 0.0, 0, true, "i-failed inter No fill"},
      {"injected", 1.0, 1, true, "i-failed inter No fill (injected)"},
      {"before init", 1.0, 0, false, "i-failed inter The network is not initialised"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world brings a new network, so initialisation and leftover injected failures from one
    // case can't affect the next.
    engine::World local;
    std::vector<std::string> seen;
    AdNetwork& n = AdNetwork::Of(local);
    AdNetworkSettings s = Fixed();
    s.fillRate = c.fillRate;
    n.Configure(s);
    services::AdNetworkListener l;
    l.interstitialLoaded = [&](const std::string& u, const AdInfo&) { seen.push_back("i-loaded " + u); };
    l.interstitialLoadFailed = [&](const std::string& u, const std::string& m) { seen.push_back("i-failed " + u + " " + m); };
    n.SetListener(l);
    if (c.init) {
      n.InitializeSdk();
      local.StepSeconds(0.6f);
    }
    // Makes that many coming interstitial loads fail even at a fill rate of 1.0; with 0 the loads
    // are left alone.
    n.FailNextLoads(AdFormat::Interstitial, c.injected);
    n.LoadInterstitial("inter");
    // After 0.9 s a 1 s load must still be silent, and the further 0.2 s takes it past its
    // latency. A load before initialisation has no such wait, so the second step alone is enough.
    local.StepSeconds(c.init ? 0.9f : 0.0f);
    if (c.init) {
      EXPECT_TRUE(seen.empty()) << "answered before its latency";
    }
    local.StepSeconds(0.2f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.expected);
    EXPECT_EQ(n.IsInterstitialReady("inter"), c.expected == "i-loaded inter");
  }
}

TEST_F(AdNetworkTest, EveryBannerImpressionPaysOnce) {
  network().Configure(Fixed());
  Init();
  auto paid = [this] {
    int n = 0;
    // Searches for part of the line because payments may carry a frame number or suffix; each hit
    // adds 1.
    for (const auto& line : log) n += line.find("revenue banner") != std::string::npos;
    return n;
  };
  // Shown from its loaded callback, as the ad facade does.
  services::AdNetworkListener l;
  l.bannerLoaded = [this](const std::string& u, const AdInfo&) {
    log.push_back("b-loaded " + u);
    // Shows the banner from inside the network's own callback, so the network has to accept calls
    // while it is reporting.
    network().ShowBanner(u);
  };
  l.revenuePaid = [this](const std::string& u, const AdInfo&) { log.push_back("revenue " + u); };
  // Replaces the fixture's listener. If both were active, each payment would be logged twice and
  // the counts would double.
  network().SetListener(std::move(l));
  // Creating the banner also starts its first load, so no LoadBanner call is needed before the
  // first payment.
  network().CreateBanner("banner", "bottom-center");
  world.StepSeconds(1.2f);
  EXPECT_EQ(paid(), 1) << "the first ad, shown at its load";
  // The loaded callback shows the banner again for this ad too, yet the count may rise only from 1
  // to 2.
  network().LoadBanner("banner");
  world.StepSeconds(1.2f);
  EXPECT_EQ(paid(), 2) << "a refreshed ad in the banner on screen";
  network().ShowBanner("banner");
  world.StepSeconds(0.1f);
  EXPECT_EQ(paid(), 2) << "showing the banner again is no new impression";
}

TEST_F(AdNetworkTest, AnInterstitialPaysAtDisplayAndClosesAfterItsLength) {
  network().Configure(Fixed());
  Init();
  network().LoadInterstitial("inter");
  world.StepSeconds(1.1f);
  network().ShowInterstitial("inter");
  world.StepFrames(1);
  EXPECT_TRUE(Logged("i-shown inter"));
  EXPECT_TRUE(Logged("revenue inter paid"));
  ASSERT_NE(network().shown(), nullptr);
  EXPECT_FALSE(network().IsInterstitialReady("inter")) << "a shown ad is used up";
  // The length is measured from the display frame and not from the request.
  const int shownAt = FrameOf("i-shown inter");
  world.StepSeconds(5.1f);
  EXPECT_EQ(network().shown(), nullptr);
  // Five seconds at 60 frames each are 300 frames; the tolerance of 2 absorbs rounding in the
  // steps.
  EXPECT_NEAR(FrameOf("i-hidden inter") - shownAt, 300, 2);
}

TEST_F(AdNetworkTest, ARewardedAdGrantsItsRewardOnlyAfterTheWatchTime) {
  for (bool closeEarly : {false, true}) {
    SCOPED_TRACE(closeEarly ? "closed early" : "watched");
    // Both rounds share one network and log. Without clearing, the reward from the watched round
    // would be found in the round closed early.
    log.clear();
    network().Configure(Fixed());
    if (!network().IsInitialized()) Init();
    network().LoadRewardedAd("rw");
    world.StepSeconds(1.1f);
    network().ShowRewardedAd("rw");
    // 3 s is short of the 8 s watch time, and that round needs Close to end. 10.2 s passes both
    // the reward at 8 s and the ad's own end at 10 s.
    world.StepSeconds(closeEarly ? 3.0f : 10.2f);
    if (closeEarly) network().Close();
    world.StepFrames(2);
    EXPECT_TRUE(Logged("r-shown rw"));
    EXPECT_EQ(Logged("r-reward rw"), !closeEarly);
    EXPECT_TRUE(Logged("r-hidden rw"));
    if (!closeEarly) {
      EXPECT_LT(FrameOf("r-reward rw"), FrameOf("r-hidden rw"));
    }
  }
}

TEST_F(AdNetworkTest, ShowsThatCannotPlayReportADisplayFailure) {
  network().Configure(Fixed());
  Init();
  network().ShowInterstitial("empty");
  network().LoadInterstitial("inter");
  network().LoadRewardedAd("rw");
  world.StepSeconds(1.1f);
  network().ShowInterstitial("inter");
  network().ShowRewardedAd("rw");  // while the interstitial is up
  world.StepFrames(1);
  EXPECT_TRUE(Logged("i-display-failed empty No ad is loaded in this unit"));
  EXPECT_TRUE(Logged("r-display-failed rw Another ad is on screen"));
  EXPECT_TRUE(network().IsRewardedAdReady("rw")) << "a refused show leaves the ad in its unit";
  // Frees the screen first; otherwise the next show would be refused because another ad is up, and
  // the injected failure would not be reached. The rewarded ad is still loaded from before.
  network().Close();
  network().FailNextShows(1);
  network().ShowRewardedAd("rw");
  world.StepFrames(1);
  EXPECT_TRUE(Logged("r-display-failed rw Display failed (injected)"));
}

TEST_F(AdNetworkTest, NothingReachesAListenerWhoseOwnerIsGone) {
  engine::GameObject& owner = world.CreateGameObject("Adapter");
  // Takes the place of the ownerless listener from the constructor, which would still have logged
  // the initialisation.
  Attach(network(), &owner);
  network().InitializeSdk();
  // The owner goes while initialisation is pending, so its answer comes due with nobody left to
  // receive it.
  world.Destroy(&owner);
  world.StepSeconds(1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(network().IsInitialized()) << "the network itself went on";
}

TEST_F(AdNetworkTest, TheSameSeedGivesTheSameCallbacksOnTheSameFrames) {
  // Plays one fixed script in a world of its own and returns what was heard, so the seed is the
  // only difference between two runs.
  auto run = [](uint32_t seed) {
    engine::World local;
    AdNetwork& n = AdNetwork::Of(local);
    AdNetworkSettings s;
    s.seed = seed;
    // At one half, whether each load fills depends on the random draws; at 0 or 1 the seed could
    // not change the outcome.
    s.fillRate = 0.5;
    n.Configure(s);
    std::vector<std::string> seen;
    services::AdNetworkListener l;
    l.interstitialLoaded = [&](const std::string&, const AdInfo& i) {
      // Frame and revenue are part of the entry, so differences in latency or price count as well
      // as differences in fill.
      seen.push_back(std::to_string(local.time().frameCount) + " loaded " + std::to_string(i.revenue));
    };
    l.interstitialLoadFailed = [&](const std::string&, const std::string&) {
      seen.push_back(std::to_string(local.time().frameCount) + " failed");
    };
    n.SetListener(l);
    n.InitializeSdk();
    local.StepSeconds(1);
    for (int i = 0; i < 12; ++i) {
      n.LoadInterstitial("u" + std::to_string(i));
      local.StepSeconds(0.25f);
    }
    // Gives the last loads time to answer before the list is returned.
    local.StepSeconds(2);
    return seen;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

}  // namespace
