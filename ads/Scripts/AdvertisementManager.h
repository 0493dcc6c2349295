#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ads/Scripts/AdvertisementSystemSettings.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"

namespace Tandrel {

class BannerCanvas;
class MediationManager;

// The only door to advertising for the rest of the game: answers the hub's show requests through
// their callbacks, runs the rewarded flow with ad tickets, keeps the bottom banner going and
// freezes game time while a full-screen ad is on screen. One instance survives scene loads; a
// later copy re-installs the survivor's hub members and removes itself.
class AdvertisementManager : public engine::Component {
 public:
  static AdvertisementManager* Instance() { return instance.Get(); }

  std::string settingsPath = "AdvertisementSystemSettings";
  engine::Ref<MediationManager> mediationManager;
  static inline engine::Ref<BannerCanvas> bannerCanvas;
  bool bannerRequested = false;
  bool bannerActive = false;
  bool sdkInitialized = false;
  // raised whenever an interstitial is displayed
  Event<> OnInterstitialAdOpened;

  const AdvertisementSystemSettings* settings() const { return settings_ ? &*settings_ : nullptr; }
  // A full-screen ad asked for by this facade is on screen (its end not yet reported).
  bool FullScreenAdShowing() const { return showing_ != Showing::None; }

  void Awake() override;
  void Start() override;

  void SetListeners();
  void CreateBannerCanvas();
  void OnSDKInitialized(const std::string& configuration);
  void LoadBanner();
  void RefreshBannerAd();
  void OnMediationBannerAdLoadedEvent(const std::string& adUnit);
  bool IsBannerActive() { return bannerActive; }

  void OnShowRewardedAd(const std::function<void(bool)>& advertisementReadyStatus,
                        const std::function<void(RewardedAdResult, EventSourceType)>& onAdvertisementComplete,
                        bool useADTicketIfAvailable);
  void OnShowInterstitialAd(const std::function<void(bool)>& advertisementReadyStatus,
                            const std::function<void()>& onInterstitialComplete);

  // The app-open analytics event, sent once per process by the surviving facade; the publishing
  // layer installs it.
  static inline std::function<void()> appOpenEvent;

  static constexpr const char* kSettingsMissingError =
      "AdvertisementSystem settings not found, AdvertisementSystem not initialized!";
  static constexpr const char* kBannerCanvasError = "Banner canvas initialize failed!";

 private:
  enum class Showing { None, Rewarded, Interstitial };

  void OnRewardedResult(uint64_t show, RewardedAdResult result,
                        const std::function<void(RewardedAdResult, EventSourceType)>& onAdvertisementComplete);
  void OnInterstitialClosed(uint64_t show);
  // The game is silent while a full-screen ad is up (the ad has the speaker); its music and sounds
  // are heard again at the volume they had once the ad has gone.
  void HoldGameSound(bool hold);

  static inline engine::Ref<AdvertisementManager> instance;
  std::optional<AdvertisementSystemSettings> settings_;
  bool surviving_ = false;
  // The show whose end is awaited: each show gets a new number, so a late or repeated report of an
  // earlier one is dropped (a reward is paid once, a pause released once).
  Showing showing_ = Showing::None;
  uint64_t showCounter_ = 0;
  uint64_t currentShow_ = 0;
  // the caller's callback for the interstitial on screen
  std::function<void()> interstitialComplete_;
  bool soundHeld_ = false;
  float heldVolume_ = 1;
};

}  // namespace Tandrel
