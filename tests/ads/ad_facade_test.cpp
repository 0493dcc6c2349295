/*
 * Drives ad requests through ActionManager's hub and checks what comes back to the caller, the
 * game's time scale, the sound and the banner band. A request answers in two steps: whether an ad
 * is ready, at once, and the result when the ad or ticket is done. Tests build an AdsWorld and
 * move its clock with Seconds or StepFrames, so the ad's loading, display and end happen at known
 * times. StartAndLoad comes before a request that should show an ad, since one made earlier is
 * answered not ready.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ads_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "framework/Scripts/PrefManager.h"

using Tandrel::ActionManager;
using Tandrel::PrefManager;

namespace {

// What one rewarded request answered.
struct Answer {
  // Lists rather than single values, so a callback that ran twice, or not at all, shows in the
  // size.
  std::vector<bool> ready;
  std::vector<std::pair<RewardedAdResult, EventSourceType>> results;
};

// The callbacks hold a reference to answer, so it has to live until the ad has reported its
// result.
Answer* RequestRewarded(Answer& answer, bool useTicket) {
  ActionManager::ShowRewardedAd([&answer](bool r) { answer.ready.push_back(r); },
                                [&answer](RewardedAdResult r, EventSourceType s) { answer.results.push_back({r, s}); },
                                useTicket);
  return &answer;
}

// Two tickets meet three ticket requests, so the third has to fall back to a real ad.
TEST(AdFacadeTest, TicketsPayRewardsAtOnceUntilTheyRunOut) {
  adstest::AdsWorld ads;
  ads.StartAndLoad();
  PrefManager::SetAdvertisementTicket(2);
  int watched = 0, statusChanges = 0;
  ActionManager::OnRewardedWatched.Add([&] { ++watched; });
  ActionManager::OnRWStatusChanged.Add([&](bool) { ++statusChanges; });

  Answer first, second, third;
  RequestRewarded(first, true);
  RequestRewarded(second, true);
  // No frame is stepped between the requests and these checks, so a ticket has to pay within the
  // call itself.
  for (Answer* a : {&first, &second}) {
    EXPECT_EQ(a->ready, std::vector<bool>{true});
    ASSERT_EQ(a->results.size(), 1u);
    EXPECT_EQ(a->results[0].first, RewardedAdResult::Succeeded);
    EXPECT_EQ(a->results[0].second, EventSourceType::Ticket);
  }
  EXPECT_EQ(PrefManager::AdvertisementTicket(), 0);
  EXPECT_EQ(ads.timeScale(), 1) << "a ticket shows no ad";
  // Neither counter ever goes down, so a sum of 0 means that neither event was raised for a
  // ticket.
  EXPECT_EQ(watched + statusChanges, 0);

  RequestRewarded(third, true);
  EXPECT_EQ(third.ready, std::vector<bool>{true});
  EXPECT_TRUE(third.results.empty()) << "with no ticket left an ad plays";
  EXPECT_EQ(ads.timeScale(), 0);
  // Long enough for the ad to play to its end, which is when the result arrives.
  ads.Seconds(11);
  ASSERT_EQ(third.results.size(), 1u);
  EXPECT_EQ(third.results[0].second, EventSourceType::Advertisement);
}

// Each way an ad can end has to give one result, raise the watched event only for a reward, and
// set the time scale back to 1.
TEST(AdFacadeTest, RewardedResultsReleaseTheirPauseAndRewardOnlyAWatchedAd) {
  struct Case {
    const char* name;
    float closeAfter;  // seconds on screen before the person closes it; 0: it plays to its end
    bool failDisplay;
    RewardedAdResult expected;
  } cases[] = {
      {"watched to its end", 0, false, RewardedAdResult::Succeeded},
      {"closed after the reward", 9, false, RewardedAdResult::Succeeded},
      {"closed early", 3, false, RewardedAdResult::Skipped},
      {"display failed", 0, true, RewardedAdResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per case, so that no pause, listener or planned failure carries over.
    adstest::AdsWorld ads;
    ads.StartAndLoad();
    int watched = 0;
    std::vector<bool> rwStatus;
    ActionManager::OnRewardedWatched.Add([&] { ++watched; });
    ActionManager::OnRWStatusChanged.Add([&](bool on) { rwStatus.push_back(on); });
    // Set before the request, because it applies to the next show.
    if (c.failDisplay) ads.network().FailNextShows(1);
    Answer answer;
    RequestRewarded(answer, false);
    // Holds for the failing case too: ready is answered before the display is known to have
    // failed, and the failure comes as the result.
    EXPECT_EQ(answer.ready, std::vector<bool>{true});
    EXPECT_EQ(ads.timeScale(), 0) << "game time stands still while the ad is up";
    // A close at 9 s still earns the reward and one at 3 s does not, so the reward falls between
    // the two.
    if (c.closeAfter > 0) {
      ads.Seconds(c.closeAfter);
      ads.network().Close();
    }
    // In the closed cases this runs on past the close, which gives the next ad time to load for
    // the last check.
    ads.Seconds(11);
    ASSERT_EQ(answer.results.size(), 1u);
    EXPECT_EQ(answer.results[0].first, c.expected);
    EXPECT_EQ(watched, c.expected == RewardedAdResult::Succeeded ? 1 : 0);
    // One on and one off, in that order, even when the ad could not be displayed.
    EXPECT_EQ(rwStatus, (std::vector<bool>{true, false}));
    EXPECT_EQ(ads.timeScale(), 1) << "the pause is released";
    // The next rewarded ad was asked for at the close and is ready again.
    EXPECT_TRUE(ads.mediation()->IsRewardedVideoAvailable());
  }
}

// Two kinds of refusal are told apart: before the service is up a Failed result follows, while
// with the service up but no ad loaded no result comes at all.
TEST(AdFacadeTest, RequestsThatCannotShowAnswerNotReady) {
  // Before the service is up: not ready and Failed.
  adstest::AdsWorld early;
  // The scene is built but no time has passed, so the service has not been initialised.
  early.BuildScene();
  Answer beforeInit;
  RequestRewarded(beforeInit, false);
  EXPECT_EQ(beforeInit.ready, std::vector<bool>{false});
  ASSERT_EQ(beforeInit.results.size(), 1u);
  EXPECT_EQ(beforeInit.results[0].first, RewardedAdResult::Failed);
  EXPECT_EQ(beforeInit.results[0].second, EventSourceType::Advertisement);

  // Up, with nothing loaded yet (loads start 3 s after): only not ready; the interstitial neither
  // pauses nor completes; a ticket request without tickets behaves the same.
  early.Seconds(1);
  // At 1 s the service, initialised at 0.5 s, is up and the first loads are still to come.
  Answer noAd, noTicket;
  RequestRewarded(noAd, false);
  RequestRewarded(noTicket, true);
  // The flags start opposite to what a wrong outcome or a missing call would leave: only the ready
  // callback can turn interReady false, and interDone has to stay false.
  bool interReady = true, interDone = false;
  ActionManager::ShowInterstitialAd([&](bool r) { interReady = r; }, [&] { interDone = true; });
  for (Answer* a : {&noAd, &noTicket}) {
    EXPECT_EQ(a->ready, std::vector<bool>{false});
    EXPECT_TRUE(a->results.empty());
  }
  EXPECT_FALSE(interReady);
  EXPECT_FALSE(interDone);
  EXPECT_EQ(early.timeScale(), 1);
  // Absent callbacks are skipped.
  ActionManager::ShowRewardedAd({}, {}, false);
  // Nothing is asserted here; the two calls pass by returning without a throw or a crash.
  ActionManager::ShowInterstitialAd({}, {});
}

// The order at the close matters: the caller's completion runs first, and only then does game time
// move again.
TEST(AdFacadeTest, AnInterstitialRunsItsCallerFirstThenReleasesTime) {
  adstest::AdsWorld ads;
  ads.StartAndLoad();
  int opened = 0;
  ads.facade()->OnInterstitialAdOpened.Add([&] { ++opened; });
  // Optional, so that a callback that never ran is not mistaken for one that saw a time scale of
  // 0.
  std::optional<float> scaleInCallback;
  bool ready = false;
  ActionManager::ShowInterstitialAd([&](bool r) { ready = r; },
                                    [&] { scaleInCallback = engine::Time::timeScale(); });
  EXPECT_TRUE(ready);
  EXPECT_EQ(ads.timeScale(), 0);
  // Two frames are enough for the ad to come up, which raises the opened event and asks for the
  // next ad.
  ads.world->StepFrames(2);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ads.network().calls().back(), "load interstitial inter-main-c3d4") << "a new one is asked for at display";
  // Covers both the end of the ad and the loading of its successor, which the last check needs.
  ads.Seconds(5);
  ASSERT_TRUE(scaleInCallback.has_value());
  EXPECT_EQ(*scaleInCallback, 0) << "the caller runs while time is still held";
  EXPECT_EQ(ads.timeScale(), 1);
  EXPECT_TRUE(ads.mediation()->IsInterstitialReady());
}

// While a rewarded ad is up, further requests are turned down, and they must not disturb its
// result or its pause.
TEST(AdFacadeTest, ASecondFullScreenRequestWhileOneIsUpLosesNoPauseAndNoReward) {
  adstest::AdsWorld ads;
  ads.StartAndLoad();
  Answer rewarded, duringIt;
  RequestRewarded(rewarded, false);
  ads.Seconds(1);
  // An interstitial was loaded all along; it must not take the rewarded ad's end report.
  bool interReady = true;
  // A count rather than a flag. It has to stay 0 even when the rewarded ad ends, as a refused
  // interstitial has nothing to complete.
  int interDone = 0;
  ActionManager::ShowInterstitialAd([&](bool r) { interReady = r; }, [&] { ++interDone; });
  RequestRewarded(duringIt, false);
  EXPECT_FALSE(interReady);
  EXPECT_EQ(duringIt.ready, std::vector<bool>{false});
  // Together with the 1 s above this makes 11 s, past the end of the rewarded ad.
  ads.Seconds(10);
  ASSERT_EQ(rewarded.results.size(), 1u);
  EXPECT_EQ(rewarded.results[0].first, RewardedAdResult::Succeeded);
  EXPECT_EQ(interDone, 0);
  EXPECT_EQ(ads.timeScale(), 1);
  // A repeated close report of the same ad pays nothing more.
  ads.mediation()->OnRewardedAdResultCallback(RewardedAdResult::Succeeded);
  EXPECT_EQ(rewarded.results.size(), 1u);
  EXPECT_EQ(ads.timeScale(), 1);
}

// Takes samples straight from the mixer before, during and after an ad, with looping music as the
// sound to be silenced.
TEST(AdFacadeTest, TheGameIsSilentWhileAFullScreenAdIsUpAndHeardAgainAfter) {
  struct Case {
    const char* name;
    bool rewarded;
    bool failsToDisplay;
    // Also sets the waits below; 0 for the ad that never comes up.
    float adSeconds;
  } cases[] = {{"an interstitial", false, false, 5},
               {"a rewarded ad", true, false, 10},
               {"a rewarded ad that cannot be displayed", true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adstest::AdsWorld ads;
    engine::AudioSystem& audio = *engine::AudioSystem::Of(*ads.world);
    // No sound device is needed: the test pulls the samples itself, at 16000 frames a second.
    engine::Mixer& speaker = audio.ListenWithoutDevice(16000);
    std::vector<float> buffer;
    // The loudest sample of the next tenth of a second.
    auto listen = [&](int frames = 1600) {
      // Two samples per frame, cleared first so nothing is left from the last call. The default
      // 1600 frames make 3200 samples, or 1600 / 16000 = 0.1 s.
      buffer.assign(static_cast<size_t>(frames) * 2, 0);
      speaker.Mix(buffer.data(), frames);
      float peak = 0;
      for (float v : buffer) peak = std::max(peak, std::abs(v));
      return peak;
    };
    ads.StartAndLoad();
    // The music: one long note that loops.
    engine::AudioClip::Tune tune;
    tune.tracks = {{engine::AudioClip::Blip::Wave::Sine, 0.3f, "A4:8", 1}};
    tune.loop = true;
    auto& music = ads.world->CreateGameObject("Music").AddComponent<engine::AudioSource>();
    // Off, so that the explicit Play below is what starts the music.
    music.playOnAwake = false;
    music.loop = true;
    music.clip = engine::AudioClip::SynthesizeTune("music", tune);
    music.Play();
    ads.world->StepFrames(1);
    // The baseline: without audible music here, the silence checked later would prove nothing.
    EXPECT_GT(listen(), 0.05f) << "the music before the ad";

    if (c.failsToDisplay) ads.network().FailNextShows(1);
    if (c.rewarded) ActionManager::ShowRewardedAd({}, {}, false);
    else ActionManager::ShowInterstitialAd({}, {});
    ads.world->StepFrames(1);
    // An ad that fails to display leaves nothing on screen to be silent for, so that case goes
    // straight to the check that the music is heard.
    if (!c.failsToDisplay) {
      // The sound fades out within a few milliseconds (a cut clicks), then nothing.
      listen(static_cast<int>(engine::Mixer::kFadeSeconds * 1.5f * 16000));
      // Exactly 0 can be asked for because the call before has used up one and a half fade
      // lengths.
      EXPECT_EQ(listen(), 0) << "silent as the ad comes up";
      // Half the ad's length, 2.5 s for the interstitial and 5 s for the rewarded ad, so it is
      // surely still up.
      ads.Seconds(c.adSeconds / 2);
      ASSERT_NE(ads.network().shown(), nullptr);
      EXPECT_EQ(listen(), 0) << "silent while it plays";
    }
    // The other half and 0.5 s more carry the clock past the ad's end. The failing case waits just
    // the 0.5 s.
    ads.Seconds(c.adSeconds / 2 + 0.5f);
    EXPECT_EQ(ads.network().shown(), nullptr);
    EXPECT_GT(listen(), 0.05f) << "the music again once the ad has gone";
    // The silence must not leave the master volume changed, nor stop the music source.
    EXPECT_EQ(audio.masterVolume, 1);
    EXPECT_TRUE(music.isPlaying());
  }
}

// Checks the height calculation alone, from a screen profile and without a world.
TEST(AdFacadeTest, BannerBandHeightsFollowTheScreen) {
  struct Case {
    const char* name;
    int width, height;
    // The inset is added on top of the band: 48 for the gesture bar and 160 for the band give 208.
    float dpi, inset, expected;
  } cases[] = {
      {"5.5-inch 1080x1920 phone", 1080, 1920, 400.5f, 0, 150},
      {"6.4-inch 1080x2340 phone with a gesture bar", 1080, 2340, 402.7f, 48, 48 + 160},
      {"7.9-inch 1536x2048 tablet", 1536, 2048, 324, 0, 125},
      {"7-inch 1200x2600 device, whole-number ratio 2", 1200, 2600, 409, 0, 160},
      {"the phone profile", 1080, 1920, 420, 0, 150},
      {"the tablet profile", 1536, 2048, 264, 0, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ScreenProfile screen;
    screen.width = c.width;
    screen.height = c.height;
    screen.dpi = c.dpi;
    // The safe area starts above the inset and is shorter by as much: 2340 - 48 = 2292 for the
    // phone with a gesture bar.
    screen.safeArea = {0, c.inset, static_cast<float>(c.width), c.height - c.inset};
    EXPECT_FLOAT_EQ(Tandrel::BannerCanvas::BandHeight(screen), c.expected);
  }
}

TEST(AdFacadeTest, TheBandStaysHiddenUntilABannerLoadsThenShows) {
  adstest::AdsWorld ads;
  int activations = 0;
  // Added before the scene is built, so that events raised during the building are counted.
  ActionManager::OnBannerActivated.Add([&] { ++activations; });
  ads.BuildScene();
  auto* band = Tandrel::BannerCanvas::instance->bannerArea.Get();
  ASSERT_NE(band, nullptr);
  EXPECT_FALSE(band->gameObject().activeSelf());
  // The event is raised even though the band is still hidden, so listeners cannot take it to mean
  // that a banner is showing.
  EXPECT_GT(activations, 0);
  EXPECT_FALSE(ActionManager::IsBannerActive());
  // Initialised at 0.5 s, the banner is created 2 s later and loads 0.5 s after that.
  ads.Seconds(2.9f);
  // The times add up to 0.5 + 2 + 0.5 = 3 s. This check at 2.9 s falls just before the load and
  // the next, at 3.2 s, just after.
  EXPECT_FALSE(ActionManager::IsBannerActive());
  ads.Seconds(0.3f);
  EXPECT_TRUE(ActionManager::IsBannerActive());
  EXPECT_TRUE(band->gameObject().activeSelf());
  EXPECT_TRUE(ads.network().IsBannerShowing());
  EXPECT_FLOAT_EQ(band->sizeDelta().y, 150);
}

// Loading the scene again runs its builder again, yet the first manager, mediation and banner
// objects have to remain the only ones.
TEST(AdFacadeTest, ReloadingTheSceneKeepsTheSurvivorsAndInstallsTheHubOnce) {
  adstest::AdsWorld ads;
  ads.world->scenes().Register("Main", 1, [&](engine::World&) { ads.BuildScene(); });
  ads.world->LoadSceneNow("Main");
  ads.Seconds(5);
  // Plain pointers kept for comparing identity: an equal replacement object would not pass.
  Tandrel::AdvertisementManager* facade = ads.facade();
  Tandrel::MediationManager* mediation = ads.mediation();
  Tandrel::BannerCanvas* banner = Tandrel::BannerCanvas::instance.Get();
  for (int reload = 0; reload < 2; ++reload) {
    // Empties the hub before the reload, so the surviving objects have to install their handlers
    // anew.
    ActionManager::ClearActionManagerData();
    ads.world->LoadScene("Main");
    // LoadScene gets two frames to take effect, unlike LoadSceneNow above.
    ads.world->StepFrames(2);
    EXPECT_EQ(ads.facade(), facade);
    EXPECT_EQ(ads.mediation(), mediation);
    EXPECT_EQ(Tandrel::BannerCanvas::instance.Get(), banner);
    // The builder's second set must be gone again, leaving one of each.
    EXPECT_EQ(ads.world->FindObjectsOfType<Tandrel::AdvertisementManager>().size(), 1u);
    EXPECT_EQ(ads.world->FindObjectsOfType<Tandrel::MediationManager>().size(), 1u);
    // A count of 0 would mean the handler was not put back after the clearing, and 2 that a
    // request would be served twice.
    EXPECT_EQ(ActionManager::ShowRewardedAd.Count(), 1u);
    EXPECT_EQ(ActionManager::ShowInterstitialAd.Count(), 1u);
    EXPECT_EQ(ActionManager::BannerButtonClicked.Count(), 1u);
    EXPECT_TRUE(ActionManager::IsBannerActive());
    EXPECT_TRUE(banner->bannerArea->gameObject().activeSelf());
  }
  Answer answer;
  RequestRewarded(answer, false);
  EXPECT_EQ(answer.ready, std::vector<bool>{true}) << "the survivor still serves ads";
  ads.Seconds(11);
  EXPECT_EQ(ads.timeScale(), 1);
}

// With the settings missing the facade still stands and honours tickets, but every ad request is
// refused.
TEST(AdFacadeTest, WithoutItsSettingsOnlyTicketsPay) {
  adstest::AdsWorld ads;
  ads.BuildScene("NoSuchSettings");
  EXPECT_TRUE(ads.world->log().Contains(engine::LogLevel::Error, Tandrel::AdvertisementManager::kSettingsMissingError));
  // Far beyond the 0.5 s at which the service is otherwise initialised, so the start is missing
  // and not merely late.
  ads.Seconds(6);
  EXPECT_FALSE(ads.network().IsInitialized()) << "no mediation start";
  PrefManager::SetAdvertisementTicket(1);
  Answer ticket, plain;
  // Both ask for a ticket and there is one: the first request spends it, and the second falls back
  // to an ad and gets not ready with a Failed result.
  RequestRewarded(ticket, true);
  RequestRewarded(plain, true);
  ASSERT_EQ(ticket.results.size(), 1u);
  EXPECT_EQ(ticket.results[0].first, RewardedAdResult::Succeeded);
  EXPECT_EQ(plain.ready, std::vector<bool>{false});
  ASSERT_EQ(plain.results.size(), 1u);
  EXPECT_EQ(plain.results[0].first, RewardedAdResult::Failed);
  bool interReady = true;
  ActionManager::ShowInterstitialAd([&](bool r) { interReady = r; }, {});
  EXPECT_FALSE(interReady);
}

// Runs a full start and load first, so that the lines logged along the way are among those
// searched.
TEST(AdFacadeTest, TheMediationKeyNeverReachesTheLog) {
  adstest::AdsWorld ads;
  ads.StartAndLoad();
  const std::string key = ads.facade()->settings()->SDK_KEY();
  // An empty text is found at position 0 of any line, so the search below needs a key with
  // content.
  ASSERT_FALSE(key.empty());
  // Lines of every captured level are searched, and a failure prints the line concerned.
  for (const auto& [level, line] : ads.world->log().Captured()) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

}  // namespace
