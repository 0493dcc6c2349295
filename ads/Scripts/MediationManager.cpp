/*
 * Stands between the game and the ad network: it starts the service, requests and shows banner,
 * interstitial and rewarded ads, and turns the network's reports into events and callbacks.
 * InitSDK has to store the key and units before Start runs, since Start hands them over and
 * initialises the service. From then on the network's reports drive the flow: a load resets that
 * format's retry step, a failed load of a main unit waits one step and asks again, and a finished
 * full-screen ad leads to the next request. The first unit of each list is the main one, and
 * requests begun here use it.
 */
#include "ads/Scripts/MediationManager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "ads/Scripts/TandrelAdvertisementUtils.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"

namespace Tandrel {
namespace {

// MainUnit returns a reference, so its answer for an empty list must be an object that outlives
// the call.
const std::string kNoUnit;

}  // namespace

void TraceAd(const char* format, const char* phase, const std::string& adUnitId, const std::string& detail) {
  // Leaving here first spares the cost of building the JSON when tracing is off.
  if (!engine::Trace::Enabled()) return;
  nlohmann::json fields{{"format", format}, {"phase", phase}, {"unit", adUnitId}};
  if (!detail.empty()) fields["detail"] = detail;
  engine::Trace::Emit("ad", fields);
}

// Looks for the live instance first, then for one placed in the scene, and creates one only when
// both fail. A component found before its own Awake is registered here, and that Awake then sees
// itself as the instance and carries on.
MediationManager* MediationManager::Instance() {
  if (MediationManager* alive = instance.Get()) return alive;
  if (auto* found = engine::FindObjectOfType<MediationManager>()) {
    instance = found;
    return found;
  }
  engine::GameObject& holder = engine::World::Current().CreateGameObject("MediationManager");
  // Awake makes it the instance and keeps it across scene loads.
  return &holder.AddComponent<MediationManager>();
}

void MediationManager::Awake() {
  // A second copy removes its whole game object and returns before it can replace the instance or
  // be kept across scenes.
  if (MediationManager* alive = instance.Get(); alive && alive != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

// Only stores the configuration; nothing is sent to the network until Start. The arguments are
// taken by value and moved in, so the caller's lists may go away afterwards.
void MediationManager::InitSDK(std::string appKey, std::vector<std::string> rewardedVideoAdUnits,
                               std::vector<std::string> bannerAdUnits, std::vector<std::string> interstitialAdUnits,
                               bool isDebugEnabled) {
  _appKey = std::move(appKey);
  _rewardedVideoAdUnits = std::move(rewardedVideoAdUnits);
  _bannerAdUnits = std::move(bannerAdUnits);
  _interstitialAdUnits = std::move(interstitialAdUnits);
  _isDebugEnabled = isDebugEnabled;
  // The retry waits in seconds. Start also reads this field as the sign that InitSDK has run.
  timers = TandrelAdvertisementUtils::ConvertStringListToInt(defaultTimerList);
}

services::AdNetwork& MediationManager::Network() const { return services::AdNetwork::Of(engine::World::Current()); }

const std::string& MediationManager::MainUnit(const std::vector<std::string>& units) const {
  return units.empty() ? kNoUnit : units.front();
}

// With an empty list no unit counts as main, so its reports take the backup branches and start no
// retry.
bool MediationManager::IsMain(const std::vector<std::string>& units, const std::string& unit) const {
  return !units.empty() && units.front() == unit;
}

// ---- start ----

void MediationManager::Start() {
  // A copy that is not the instance must stop here, or its RegisterCallbacks would set a listener
  // bound to an object being destroyed.
  if (instance.Get() != this) return;
  services::AdNetwork& network = Network();
  network.SetSdkKey(_appKey);
  network.SetVerboseLogging(_isDebugEnabled);
  // The listener goes in before InitializeSdk, so that the initialisation report has somewhere to
  // arrive.
  RegisterCallbacks();
  // Without InitSDK (the facade found no settings) the service is not started.
  if (timers) network.InitializeSdk();
}

// Builds one listener for all formats. Reports that change state here go through a member
// function, while clicks and banner expand or collapse reports keep no state and go straight to
// the static events.
void MediationManager::RegisterCallbacks() {
  services::AdNetworkListener l;
  l.sdkInitialized = [this](const std::string& c) { OnSdkInitializedEvent(c); };

  l.interstitialLoaded = [this](const std::string& u, const services::AdInfo&) { OnInterstitialLoaded(u); };
  l.interstitialLoadFailed = [this](const std::string& u, const std::string& e) { OnInterstitialLoadFailed(u, e); };
  l.interstitialDisplayed = [this](const std::string& u, const services::AdInfo&) { OnInterstitialDisplayed(u); };
  l.interstitialDisplayFailed = [this](const std::string& u, const std::string& e, const services::AdInfo&) {
    OnInterstitialDisplayFailed(u, e);
  };
  l.interstitialClicked = [](const std::string& u, const services::AdInfo&) {
    OnMediationInterstitialAdClickedEvent(u);
  };
  l.interstitialHidden = [this](const std::string& u, const services::AdInfo&) { OnInterstitialHidden(u); };

  l.rewardedLoaded = [this](const std::string& u, const services::AdInfo&) { OnRewardedLoaded(u); };
  l.rewardedLoadFailed = [this](const std::string& u, const std::string& e) { OnRewardedLoadFailed(u, e); };
  l.rewardedDisplayed = [this](const std::string& u, const services::AdInfo&) { OnRewardedDisplayed(u); };
  l.rewardedClicked = [](const std::string& u, const services::AdInfo&) { OnMediationRewardedAdClickedEvent(u); };
  l.rewardedHidden = [this](const std::string& u, const services::AdInfo&) { OnRewardedHidden(u); };
  l.rewardedDisplayFailed = [this](const std::string& u, const std::string& e, const services::AdInfo&) {
    OnRewardedDisplayFailed(u, e);
  };
  l.rewardedReceivedReward = [this](const std::string& u, const services::AdReward& r, const services::AdInfo& i) {
    OnRewardedReward(u, r, i);
  };

  l.bannerLoaded = [this](const std::string& u, const services::AdInfo&) { OnBannerLoaded(u); };
  l.bannerLoadFailed = [this](const std::string& u, const std::string& e) { OnBannerLoadFailed(u, e); };
  l.bannerClicked = [](const std::string& u, const services::AdInfo&) { OnMediationBannerAdClickedEvent(u); };
  l.bannerExpanded = [](const std::string& u, const services::AdInfo&) { OnMediationBannerAdExpandedEvent(u); };
  l.bannerCollapsed = [](const std::string& u, const services::AdInfo&) { OnMediationBannerAdCollapsedEvent(u); };

  // Revenue for all formats arrives through this one callback, so the format name is taken from
  // the ad info; whatever is neither interstitial nor rewarded is reported as Banner.
  l.revenuePaid = [this](const std::string& u, const services::AdInfo& info) {
    const char* format = info.format == services::AdFormat::Interstitial ? "Interstitial"
                         : info.format == services::AdFormat::Rewarded   ? "Rewarded"
                                                                         : "Banner";
    OnImpressionTrackedEvent(u, info, format);
  };
  // Bound to this component: nothing reaches it once it is gone.
  Network().SetListener(std::move(l), this);
}

void MediationManager::OnSdkInitializedEvent(const std::string& sdkConfiguration) {
  StartSequence(FirstLoadSequence());
  // The flag and the time are set before the event is raised, so a handler that calls LoadBanner
  // passes IsMediationReady and BannerSequence can measure from the right moment.
  isMediationInitialized = true;
  mediationInitializeTime = TandrelAdvertisementUtils::Timestamp();
  OnMediationSdkInitializedEvent(sdkConfiguration);
}

// Spreads the first requests out: the interstitial is asked for 3 seconds after initialisation and
// the rewarded ad at 4. Both waits run in real time, so frozen game time does not delay them.
engine::Sequence MediationManager::FirstLoadSequence() {
  co_await engine::WaitRealSeconds{3};
  RequestInterstitial(MainUnit(_interstitialAdUnits));
  co_await engine::WaitRealSeconds{1};
  RequestRewardedAd(MainUnit(_rewardedVideoAdUnits));
}

// ---- operations ----

bool MediationManager::IsMediationReady() const {
  if (!isMediationInitialized)
    engine::LogError(
        "MediationManager: the mediation initialiser is not initialised properly; register its initialisation "
        "event before using ads");
  return isMediationInitialized;
}

void MediationManager::LoadBanner() {
  if (!IsMediationReady()) return;
  StartSequence(BannerSequence());
}

engine::Sequence MediationManager::BannerSequence() {
  while (!isMediationInitialized) co_await engine::NextFrame{};
  // Soon after initialisation the banner waits a full 2 seconds, not the remainder: a difference
  // of 1500 still waits 2 seconds, while 2001 goes on at once.
  if (TandrelAdvertisementUtils::Timestamp() - mediationInitializeTime <= 2000) co_await engine::WaitRealSeconds{2};
  // Taken after the last wait, so the reference into the unit list is not held while the sequence
  // is suspended.
  const std::string& unit = MainUnit(_bannerAdUnits);
  TraceAd("banner", "requested", unit);
  Network().CreateBanner(unit, kBannerPosition);
}

// Asks for a new ad without creating the banner again. Unlike LoadBanner it checks no readiness
// and does not wait, so it belongs after the banner has been created.
void MediationManager::RefreshBanner() {
  const std::string& unit = MainUnit(_bannerAdUnits);
  TraceAd("banner", "requested", unit);
  Network().LoadBanner(unit);
}

void MediationManager::ShowBanner() { Network().ShowBanner(MainUnit(_bannerAdUnits)); }

void MediationManager::LoadInterstitial() { RequestInterstitial(MainUnit(_interstitialAdUnits)); }

void MediationManager::RequestInterstitial(const std::string& adUnitId) {
  TraceAd("interstitial", "requested", adUnitId);
  Network().LoadInterstitial(adUnitId);
}

void MediationManager::RequestRewardedAd(const std::string& adUnitId) {
  TraceAd("rewarded", "requested", adUnitId);
  Network().LoadRewardedAd(adUnitId);
}

void MediationManager::ShowInterstitial() {
  // The flag follows the main unit's load reports. When it is false the call ends silently and no
  // close event follows, so a caller must not wait for one.
  if (!_isInterstitialReady) return;
  Network().ShowInterstitial(MainUnit(_interstitialAdUnits));
}

bool MediationManager::IsRewardedVideoAvailable() const {
  // The readiness check comes first, so the network is not asked about an ad before
  // initialisation; such an early call logs an error and answers false.
  return IsMediationReady() && Network().IsRewardedAdReady(MainUnit(_rewardedVideoAdUnits));
}

void MediationManager::ShowRewardedVideo() {
  // Returning here reports no result through OnRewardedAdResultCallback, so a caller that needs an
  // answer has to check availability beforehand.
  if (!IsRewardedVideoAvailable()) return;
  Network().ShowRewardedAd(MainUnit(_rewardedVideoAdUnits));
}

// ---- retries ----

void MediationManager::StartRetry(RetryFormat format) {
  // A failure reported while this component is inactive schedules no retry.
  if (isActiveAndEnabled()) StartSequence(RetrySequence(format));
}

// Waits one step of the ladder, moves that format to the next step and repeats its request. With
// waits of 2, 4 and 8 seconds, failures in a row wait 2, 4, 8 and then 2 again, until a successful
// load puts the step back to the first.
engine::Sequence MediationManager::RetrySequence(RetryFormat format) {
  // An empty ladder would have no step to wait: treated as missing.
  if (!timers || timers->empty()) {
    engine::LogError(kTimersMissingError);
    co_return;
  }
  // A reference to the member, so the step reached is remembered by the next sequence and a load
  // report can reset it during the wait.
  int& index = format == RetryFormat::Banner         ? bannerRequestTimerIndex
               : format == RetryFormat::Interstitial ? interstitialRequestTimerIndex
                                                     : rewardedRequestTimerIndex;
  // Guards the lookup below against a step left outside the list.
  if (index < 0 || index >= static_cast<int>(timers->size())) index = 0;
  co_await engine::WaitRealSeconds{static_cast<float>((*timers)[static_cast<size_t>(index)])};
  const int count = static_cast<int>(timers->size());
  // Moved on before the request, so a failure reported for it reads the following step. A ladder
  // with one entry stays at 0.
  index = index < count - 1 ? index + 1 : 0;
  switch (format) {
    case RetryFormat::Banner: LoadBanner(); break;
    case RetryFormat::Interstitial: LoadInterstitial(); break;
    case RetryFormat::Rewarded: RequestRewardedAd(MainUnit(_rewardedVideoAdUnits)); break;
  }
}

// ---- banner callbacks ----

void MediationManager::OnBannerLoaded(const std::string& unit) {
  bannerRequestTimerIndex = 0;
  TraceAd("banner", "loaded", unit);
  OnMediationBannerAdLoadedEvent(unit);
}

void MediationManager::OnBannerLoadFailed(const std::string& unit, const std::string& error) {
  TraceAd("banner", "failed", unit, error);
  StartRetry(RetryFormat::Banner);
  OnMediationBannerAdLoadFailedEvent(unit, error);
}

// ---- interstitial callbacks ----

void MediationManager::OnInterstitialLoaded(const std::string& unit) {
  TraceAd("interstitial", "loaded", unit);
  // Main and backup units have separate flags, so a backup load does not make ShowInterstitial
  // believe the main ad is ready.
  if (IsMain(_interstitialAdUnits, unit)) {
    _isInterstitialReady = true;
    interstitialRequestTimerIndex = 0;
  } else {
    _isBackUpInterstitialReady = true;
    backUpInterstitialRequestTimerIndex = 0;
  }
  OnMediationInterstitialAdLoadedEvent(unit);
}

void MediationManager::OnInterstitialLoadFailed(const std::string& unit, const std::string& error) {
  TraceAd("interstitial", "failed", unit, error);
  if (IsMain(_interstitialAdUnits, unit)) {
    _isInterstitialReady = false;
    // Only the main unit is retried; a backup failure just clears its flag.
    StartRetry(RetryFormat::Interstitial);
  } else {
    _isBackUpInterstitialReady = false;
  }
  OnMediationInterstitialAdLoadFailedEvent(unit, error);
}

void MediationManager::OnInterstitialDisplayed(const std::string& unit) {
  TraceAd("interstitial", "shown", unit);
  if (IsMain(_interstitialAdUnits, unit)) {
    // The loaded ad is used up once displayed, so the flag drops and the next one is requested
    // while this one is still on screen.
    _isInterstitialReady = false;
    onInterstitialAdOpenedEvent();
    RequestInterstitial(unit);
  } else {
    _isBackUpInterstitialReady = false;
    onInterstitialAdOpenedEvent();
  }
  OnMediationInterstitialAdShownEvent(unit);
}

void MediationManager::OnInterstitialDisplayFailed(const std::string& unit, const std::string& error) {
  TraceAd("interstitial", "failed", unit, error);
  // A failed display is treated as a close: whoever waits for the ad to end is released and a new
  // ad is requested. The trace therefore shows failed and then closed for the same unit.
  OnInterstitialHidden(unit);
}

void MediationManager::OnInterstitialHidden(const std::string& unit) {
  TraceAd("interstitial", "closed", unit);
  if (IsMain(_interstitialAdUnits, unit)) {
    // Until the next loaded report arrives, ShowInterstitial does nothing.
    _isInterstitialReady = false;
    RequestInterstitial(unit);
  } else {
    _isBackUpInterstitialReady = false;
  }
  if (onInterstitialAdClosedEvent) onInterstitialAdClosedEvent();
  OnMediationInterstitialAdDismissedEvent(unit);
}

// ---- rewarded callbacks ----

void MediationManager::OnRewardedLoaded(const std::string& unit) {
  TraceAd("rewarded", "loaded", unit);
  if (IsMain(_rewardedVideoAdUnits, unit)) rewardedRequestTimerIndex = 0;
  else backUpRewardedRequestTimerIndex = 0;
  OnMediationRewardedAdLoadedEvent(unit);
}

void MediationManager::OnRewardedLoadFailed(const std::string& unit, const std::string& error) {
  TraceAd("rewarded", "failed", unit, error);
  if (IsMain(_rewardedVideoAdUnits, unit)) StartRetry(RetryFormat::Rewarded);
  OnMediationRewardedAdLoadFailedEvent(unit, error);
}

void MediationManager::OnRewardedDisplayed(const std::string& unit) {
  TraceAd("rewarded", "shown", unit);
  // Each show starts without a reward, so one left from an earlier ad cannot pay for this one.
  isRewardEarned = false;
  OnMediationRewardedAdShownEvent(unit);
}

void MediationManager::OnRewardedReward(const std::string& unit, const services::AdReward& reward,
                                        const services::AdInfo& info) {
  TraceAd("rewarded", "rewarded", unit);
  // Only noted here; the result goes to the game when the ad closes, so a reward counts for that
  // result if it is reported before the close.
  isRewardEarned = true;
  OnMediationRewardedAdReceivedRewardEvent(unit, reward.label, reward.amount, info);
}

void MediationManager::OnRewardedHidden(const std::string& unit) {
  TraceAd("rewarded", "closed", unit, isRewardEarned ? "reward granted" : "closed before the reward");
  RequestRewardedAd(unit);
  // Read into a local before the flag is cleared, so the callback still gets the right result: a
  // reward followed by a close gives Succeeded, a close alone gives Skipped.
  const RewardedAdResult result = isRewardEarned ? RewardedAdResult::Succeeded : RewardedAdResult::Skipped;
  // One reward per ad shown: a second close report of the same ad grants nothing.
  isRewardEarned = false;
  if (OnRewardedAdResultCallback) OnRewardedAdResultCallback(result);
  OnMediationRewardedAdClosedEvent(unit);
}

void MediationManager::OnRewardedDisplayFailed(const std::string& unit, const std::string& error) {
  TraceAd("rewarded", "failed", unit, error);
  // Failed tells the game that the ad did not play, as distinct from Skipped, where it was closed
  // before the reward.
  if (OnRewardedAdResultCallback) OnRewardedAdResultCallback(RewardedAdResult::Failed);
  RequestRewardedAd(unit);
  OnMediationRewardedAdFailedToPlayEvent(unit, error);
}

// ---- revenue ----

void MediationManager::OnImpressionTrackedEvent(const std::string& adUnitId, const services::AdInfo& adInfo,
                                                const std::string& adFormat) {
  if (engine::Trace::Enabled()) {
    // The trace uses lower-case format names to match those passed to TraceAd, while the reporter
    // below receives the name as RegisterCallbacks chose it.
    engine::Trace::Emit("ad", {{"format", adFormat == "Interstitial" ? "interstitial"
                                          : adFormat == "Rewarded"   ? "rewarded"
                                                                     : "banner"},
                               {"phase", "revenue"},
                               {"unit", adUnitId},
                               {"revenue", adInfo.revenue},
                               {"currency", "USD"},
                               {"network", adInfo.networkName}});
  }
  // Runs whether or not tracing is on, and is skipped when no reporter is installed.
  if (adRevenueReporter) adRevenueReporter(adUnitId, adInfo, adFormat);
}

}  // namespace Tandrel
