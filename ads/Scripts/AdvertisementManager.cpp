/*
 * Stands between the game's ad requests and the mediation layer. Awake loads the settings and
 * starts the SDK, SetListeners connects the request hub, and ads are refused until
 * OnSDKInitialized has run. A full-screen ad holds game time and sound, records its kind and a
 * fresh show number, and hands mediation a callback with that number. The matching report releases
 * everything and tells the caller; showing_, currentShow_ and soundHeld_ are shared by rewarded
 * ads and interstitials, so one ad runs at a time.
 */
#include "ads/Scripts/AdvertisementManager.h"

#include <utility>

#include "ads/Scripts/BannerCanvas.h"
#include "ads/Scripts/MediationManager.h"
#include "ads/Scripts/PublishingLink.h"
#include "ads/Scripts/SceneSurvivor.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

void AdvertisementManager::Awake() {
  surviving_ = BecomeSceneSurvivor(*this, instance);
  // An instance that does not survive leaves before touching the SDK or subscribing, so the setup
  // is not done twice.
  if (!surviving_) return;
  engine::LogInfo("Advertisement Manager wake up");
  mediationManager = MediationManager::Instance();

  auto* asset = engine::World::Current().resources().Load<AdvertisementSystemSettings>(settingsPath);
  if (!asset) {
    engine::LogError(kSettingsMissingError);
    // Without settings the SDK is not started from here, so sdkInitialized stays false and ad
    // requests are answered as not ready.
    return;
  }
  settings_ = *asset;

  CreateBannerCanvas();
  // CreateBannerCanvas has just switched the banner area on; it is hidden again until a banner has
  // loaded.
  if (BannerCanvas* canvas = bannerCanvas.Get()) canvas->ActivateBanner(false);

  MediationManager* mediation = mediationManager.Get();
  mediation->InitSDK(settings_->SDK_KEY(), settings_->RewardedVideoAdUnits(), settings_->BannerAdUnits(),
                     settings_->InterstitialAdUnits(), true);
  MediationManager::OnMediationSdkInitializedEvent.Add(this, &AdvertisementManager::OnSDKInitialized);
  MediationManager::OnMediationBannerAdLoadedEvent.Add(this, &AdvertisementManager::OnMediationBannerAdLoadedEvent);
}

void AdvertisementManager::Start() {
  if (!surviving_ || instance.Get() != this) return;
  // A hook that has been set replaces the default analytics event instead of adding to it.
  if (appOpenEvent) appOpenEvent();
  else AdsAnalytics::AppOpenEvent();
}

void AdvertisementManager::SetListeners() {
  // Removed first, so a hub that was not emptied still holds each handler once.
  ActionManager::ShowRewardedAd.Remove(this, &AdvertisementManager::OnShowRewardedAd);
  ActionManager::ShowInterstitialAd.Remove(this, &AdvertisementManager::OnShowInterstitialAd);
  ActionManager::BannerButtonClicked.Remove(this, &AdvertisementManager::LoadBanner);
  ActionManager::OnBannerRefreshRequested.Remove(this, &AdvertisementManager::RefreshBannerAd);
  ActionManager::ShowRewardedAd.Add(this, &AdvertisementManager::OnShowRewardedAd);
  ActionManager::ShowInterstitialAd.Add(this, &AdvertisementManager::OnShowInterstitialAd);
  ActionManager::BannerButtonClicked.Add(this, &AdvertisementManager::LoadBanner);
  ActionManager::OnBannerRefreshRequested.Add(this, &AdvertisementManager::RefreshBannerAd);
  ActionManager::IsBannerActive.Set(this, &AdvertisementManager::IsBannerActive);
  CreateBannerCanvas();
}

void AdvertisementManager::CreateBannerCanvas() {
  // The scene is searched while the reference is empty; a canvas found once is kept and just
  // switched on again.
  if (!bannerCanvas) {
    if (auto* found = engine::FindObjectOfType<BannerCanvas>(true)) bannerCanvas = found;
  }
  BannerCanvas* canvas = bannerCanvas.Get();
  if (!canvas) {
    engine::LogError(kBannerCanvasError);
    return;
  }
  canvas->ActivateBanner(true);
}

void AdvertisementManager::OnSDKInitialized(const std::string&) {
  engine::LogInfo("SDK Initialized");
  if (MediationManager* mediation = mediationManager.Get()) {
    engine::Ref<AdvertisementManager> self(this);
    mediation->onInterstitialAdOpenedEvent.Add(
        [self] {
          if (AdvertisementManager* facade = self.Get()) facade->OnInterstitialAdOpened();
        },
        this);
  }
  sdkInitialized = true;
  // A banner button click may have asked for the banner before the SDK was up, and then it is not
  // asked for again here.
  if (!bannerRequested) LoadBanner();
}

void AdvertisementManager::LoadBanner() {
  bannerRequested = true;
  if (MediationManager* mediation = mediationManager.Get()) mediation->LoadBanner();
}

void AdvertisementManager::RefreshBannerAd() {
  if (MediationManager* mediation = mediationManager.Get()) mediation->RefreshBanner();
}

void AdvertisementManager::OnMediationBannerAdLoadedEvent(const std::string&) {
  bannerActive = true;
  if (MediationManager* mediation = mediationManager.Get()) mediation->ShowBanner();
  if (BannerCanvas* canvas = bannerCanvas.Get()) canvas->ActivateBanner(true);
}

// ---- rewarded ----

void AdvertisementManager::OnShowRewardedAd(
    const std::function<void(bool)>& advertisementReadyStatus,
    const std::function<void(RewardedAdResult, EventSourceType)>& onAdvertisementComplete, bool useADTicketIfAvailable) {
  // A ticket stands in for the ad: with 3 tickets, 2 remain and both callbacks run at once with
  // success. Game time, sound and the show state are left alone.
  if (useADTicketIfAvailable && PrefManager::AdvertisementTicket() > 0) {
    PrefManager::SetAdvertisementTicket(PrefManager::AdvertisementTicket() - 1);
    if (advertisementReadyStatus) advertisementReadyStatus(true);
    if (onAdvertisementComplete) onAdvertisementComplete(RewardedAdResult::Succeeded, EventSourceType::Ticket);
    return;
  }
  MediationManager* mediation = mediationManager.Get();
  if (!sdkInitialized || !mediation) {
    if (advertisementReadyStatus) advertisementReadyStatus(false);
    // Here the caller gets a failed result as well as the false, whereas an ad that is merely
    // unavailable below is answered with the false alone.
    if (onAdvertisementComplete) onAdvertisementComplete(RewardedAdResult::Failed, EventSourceType::Advertisement);
    return;
  }
  // One full-screen ad at a time: a second one would take over the first one's end report.
  const bool available = !FullScreenAdShowing() && mediation->IsRewardedVideoAvailable();
  if (advertisementReadyStatus) advertisementReadyStatus(available);
  if (!available) return;

  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(true);
  HoldGameSound(true);
  // Each show has its own number, so a late report can be told apart: if show 5 is running, a
  // result carrying 4 is ignored.
  const uint64_t show = ++showCounter_;
  currentShow_ = show;
  // The state is complete before ShowRewardedVideo, so a result that arrives inside that call
  // already finds its show.
  showing_ = Showing::Rewarded;
  engine::Ref<AdvertisementManager> self(this);
  mediation->OnRewardedAdResultCallback = [self, show, complete = onAdvertisementComplete](RewardedAdResult result) {
    if (AdvertisementManager* facade = self.Get()) facade->OnRewardedResult(show, result, complete);
  };
  if (ActionManager::OnRWStatusChanged) ActionManager::OnRWStatusChanged(true);
  mediation->ShowRewardedVideo();
}

void AdvertisementManager::OnRewardedResult(
    uint64_t show, RewardedAdResult result,
    const std::function<void(RewardedAdResult, EventSourceType)>& onAdvertisementComplete) {
  if (showing_ != Showing::Rewarded || show != currentShow_) return;
  // Cleared before the callbacks, so a second result for this show is dropped by the test above.
  showing_ = Showing::None;
  HoldGameSound(false);
  if (result == RewardedAdResult::Succeeded && ActionManager::OnRewardedWatched) ActionManager::OnRewardedWatched();
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(false);
  if (ActionManager::OnRWStatusChanged) ActionManager::OnRWStatusChanged(false);
  // Last, after sound and game time are released: an ad started from this callback does not have
  // its own holds undone by the lines above.
  if (onAdvertisementComplete) onAdvertisementComplete(result, EventSourceType::Advertisement);
}

// ---- interstitial ----

void AdvertisementManager::OnShowInterstitialAd(const std::function<void(bool)>& advertisementReadyStatus,
                                                const std::function<void()>& onInterstitialComplete) {
  MediationManager* mediation = mediationManager.Get();
  if (!sdkInitialized || !mediation) {
    if (advertisementReadyStatus) advertisementReadyStatus(false);
    return;
  }
  const bool ready = !FullScreenAdShowing() && mediation->IsInterstitialReady();
  // The answer comes before anything is held, so a refusal leaves time and sound untouched, and
  // the completion callback is then not called.
  if (advertisementReadyStatus) advertisementReadyStatus(ready);
  if (!ready) return;

  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(true);
  HoldGameSound(true);
  const uint64_t show = ++showCounter_;
  currentShow_ = show;
  showing_ = Showing::Interstitial;
  engine::Ref<AdvertisementManager> self(this);
  // Kept in a field, not in the closure, and taken out again by OnInterstitialClosed.
  interstitialComplete_ = onInterstitialComplete;
  mediation->onInterstitialAdClosedEvent = [self, show] {
    if (AdvertisementManager* facade = self.Get()) facade->OnInterstitialClosed(show);
  };
  mediation->ShowInterstitial();
}

void AdvertisementManager::OnInterstitialClosed(uint64_t show) {
  if (showing_ != Showing::Interstitial || show != currentShow_) return;
  showing_ = Showing::None;
  // Moved to a local before it is called, since the callback may request another interstitial and
  // overwrite the field. The field is then set to null because a moved-from std::function has no
  // specified content.
  const std::function<void()> onInterstitialComplete = std::move(interstitialComplete_);
  interstitialComplete_ = nullptr;
  HoldGameSound(false);
  // The caller's callback first, then game time is released.
  if (onInterstitialComplete) onInterstitialComplete();
  if (ActionManager::ChangeTimeScaleStatus) ActionManager::ChangeTimeScaleStatus(false);
}

// Mutes the master volume and later restores it, for instance from 0.7 to 0 and back to 0.7.
void AdvertisementManager::HoldGameSound(bool hold) {
  engine::AudioSystem* audio = engine::AudioSystem::Of(gameObject().world());
  // A repeated hold must stop here: it would save the muted 0 as the volume to restore, and the
  // game would stay silent after the release. A release without a hold is dropped too.
  if (!audio || hold == soundHeld_) return;
  soundHeld_ = hold;
  if (hold) {
    heldVolume_ = audio->masterVolume;
    audio->masterVolume = 0;
  } else {
    audio->masterVolume = heldVolume_;
  }
}

}  // namespace Tandrel
