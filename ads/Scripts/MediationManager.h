#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/time/sequence.h"
#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"
#include "services/ads/ad_network.h"

namespace Tandrel {

// The one door to the ad mediation service, for the facade alone. Loads one interstitial and one
// rewarded ad after start-up, keeps a banner at the bottom, reloads what was used, retries failed
// loads on a back-off ladder in real time (a frozen game does not stop it), turns the rewarded
// callbacks into one result and reports the revenue of every paid impression.
class MediationManager : public engine::Component {
 public:
  // The adapter; when none lives, the one in the loaded scenes, else a new one.
  static MediationManager* Instance();

  std::string _appKey;
  std::vector<std::string> _interstitialAdUnits, _rewardedVideoAdUnits, _bannerAdUnits;
  bool _isDebugEnabled = false;
  bool _isInterstitialReady = false;
  bool _isBackUpInterstitialReady = false;
  int bannerRequestTimerIndex = 0;
  int interstitialRequestTimerIndex = 0;
  int rewardedRequestTimerIndex = 0;
  int backUpInterstitialRequestTimerIndex = 0;
  int backUpRewardedRequestTimerIndex = 0;
  bool isMediationInitialized = false;
  bool isRewardEarned = false;
  // wall-clock milliseconds of the initialisation
  int64_t mediationInitializeTime = 0;
  // the back-off ladder in seconds; none until InitSDK
  std::optional<std::vector<int>> timers;
  std::vector<std::string> defaultTimerList{"2", "4", "8", "16"};
  // set by the facade for each show; stay set after use
  std::function<void()> onInterstitialAdClosedEvent;
  Event<> onInterstitialAdOpenedEvent;
  std::function<void(RewardedAdResult)> OnRewardedAdResultCallback;

  bool IsInterstitialReady() const { return _isInterstitialReady; }

  void InitSDK(std::string appKey, std::vector<std::string> rewardedVideoAdUnits,
               std::vector<std::string> bannerAdUnits, std::vector<std::string> interstitialAdUnits,
               bool isDebugEnabled);
  bool IsMediationReady() const;
  void LoadBanner();
  void RefreshBanner();
  void ShowBanner();
  void LoadInterstitial();
  void RequestInterstitial(const std::string& adUnitId);
  void RequestRewardedAd(const std::string& adUnitId);
  void ShowInterstitial();
  bool IsRewardedVideoAvailable() const;
  void ShowRewardedVideo();
  void OnImpressionTrackedEvent(const std::string& adUnitId, const services::AdInfo& adInfo,
                                const std::string& adFormat);

  // ---- relays, raised after the adapter's own handling of each service callback ----
  static inline Event<const std::string& /*sdkConfiguration*/> OnMediationSdkInitializedEvent;
  static inline Event<const std::string&> OnMediationBannerAdLoadedEvent;
  static inline Event<const std::string&, const std::string& /*error*/> OnMediationBannerAdLoadFailedEvent;
  static inline Event<const std::string&> OnMediationBannerAdClickedEvent;
  static inline Event<const std::string&> OnMediationBannerAdExpandedEvent;
  static inline Event<const std::string&> OnMediationBannerAdCollapsedEvent;
  static inline Event<const std::string&> OnMediationInterstitialAdLoadedEvent;
  static inline Event<const std::string&, const std::string&> OnMediationInterstitialAdLoadFailedEvent;
  static inline Event<const std::string&> OnMediationInterstitialAdShownEvent;
  static inline Event<const std::string&> OnMediationInterstitialAdClickedEvent;
  static inline Event<const std::string&> OnMediationInterstitialAdDismissedEvent;
  static inline Event<const std::string&> OnMediationRewardedAdLoadedEvent;
  static inline Event<const std::string&, const std::string&> OnMediationRewardedAdLoadFailedEvent;
  static inline Event<const std::string&> OnMediationRewardedAdShownEvent;
  static inline Event<const std::string&> OnMediationRewardedAdClickedEvent;
  static inline Event<const std::string&, const std::string&> OnMediationRewardedAdFailedToPlayEvent;
  static inline Event<const std::string&, const std::string& /*label*/, int /*amount*/, const services::AdInfo&>
      OnMediationRewardedAdReceivedRewardEvent;
  static inline Event<const std::string&> OnMediationRewardedAdClosedEvent;

  // How an impression's revenue reaches the attribution service; the publishing layer installs it.
  // Without it the report only reaches the trace.
  static inline std::function<void(const std::string& adUnitId, const services::AdInfo&, const std::string& adFormat)>
      adRevenueReporter;

  void Awake() override;
  void Start() override;

  static constexpr const char* kBannerPosition = "bottom-center";
  static constexpr const char* kTimersMissingError = "AdvertisementManager has not been initialized!";

 private:
  enum class RetryFormat { Banner, Interstitial, Rewarded };

  services::AdNetwork& Network() const;
  const std::string& MainUnit(const std::vector<std::string>& units) const;
  bool IsMain(const std::vector<std::string>& units, const std::string& unit) const;
  void RegisterCallbacks();
  void StartRetry(RetryFormat format);

  engine::Sequence FirstLoadSequence();
  engine::Sequence BannerSequence();
  engine::Sequence RetrySequence(RetryFormat format);

  // service callbacks
  void OnSdkInitializedEvent(const std::string& sdkConfiguration);
  void OnBannerLoaded(const std::string& unit);
  void OnBannerLoadFailed(const std::string& unit, const std::string& error);
  void OnInterstitialLoaded(const std::string& unit);
  void OnInterstitialLoadFailed(const std::string& unit, const std::string& error);
  void OnInterstitialDisplayed(const std::string& unit);
  void OnInterstitialDisplayFailed(const std::string& unit, const std::string& error);
  void OnInterstitialHidden(const std::string& unit);
  void OnRewardedLoaded(const std::string& unit);
  void OnRewardedLoadFailed(const std::string& unit, const std::string& error);
  void OnRewardedDisplayed(const std::string& unit);
  void OnRewardedHidden(const std::string& unit);
  void OnRewardedDisplayFailed(const std::string& unit, const std::string& error);
  void OnRewardedReward(const std::string& unit, const services::AdReward& reward, const services::AdInfo& info);

  static inline engine::Ref<MediationManager> instance;
};

// One line of the run's trace for an ad: format "interstitial", "rewarded" or "banner"; phase
// requested, loaded, failed, shown, rewarded, closed or revenue.
void TraceAd(const char* format, const char* phase, const std::string& adUnitId, const std::string& detail = "");

}  // namespace Tandrel
