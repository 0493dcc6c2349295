#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/platform/random.h"

namespace engine {
class World;
}

namespace services {

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat format);  // "interstitial", "rewarded", "banner"

// What the network tells about one ad: paid with every callback that concerns a filled ad.
struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  std::string placement;
  // US dollars for this impression
  double revenue = 0;
  AdFormat format = AdFormat::Interstitial;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// How the stand-in behaves. Every draw comes from a generator seeded with `seed`, so a run with
// the same settings and the same calls gives the same callbacks on the same frames.
struct AdNetworkSettings {
  uint32_t seed = 1;
  // real seconds from InitializeSdk to the initialised callback
  float initLatency = 0.5f;
  // never initialises: every load and show is refused
  bool initFails = false;
  // share of loads that come back filled, 0..1
  double fillRate = 1.0;
  // real seconds a load takes, drawn evenly between the two
  float loadLatencyMin = 0.4f;
  float loadLatencyMax = 1.5f;
  // real seconds a full-screen ad lasts
  float interstitialLength = 5;
  float rewardedLength = 12;
  // real seconds of a rewarded ad after which the reward is granted
  float rewardedWatchTime = 10;
  // share of shows that fail to display, 0..1
  double displayFailureRate = 0;
  // US dollars per impression, drawn evenly between min and max
  double interstitialRevenueMin = 0.004, interstitialRevenueMax = 0.012;
  double rewardedRevenueMin = 0.01, rewardedRevenueMax = 0.03;
  double bannerRevenueMin = 0.0002, bannerRevenueMax = 0.0008;
  // A full-screen ad closes by itself after its length; off, it waits for Close() (a person's tap).
  bool autoClose = true;
  std::string networkName = "TestNetwork";
  std::string rewardLabel = "coins";
  int rewardAmount = 1;
};

// Callbacks of the network, set once by the adapter. Each runs on the main thread at the start of
// a frame; none runs once its owner is destroyed.
struct AdNetworkListener {
  std::function<void(const std::string& configuration)> sdkInitialized;

  std::function<void(const std::string& unit, const AdInfo&)> interstitialLoaded;
  std::function<void(const std::string& unit, const std::string& message)> interstitialLoadFailed;
  std::function<void(const std::string& unit, const AdInfo&)> interstitialDisplayed;
  std::function<void(const std::string& unit, const std::string& message, const AdInfo&)> interstitialDisplayFailed;
  std::function<void(const std::string& unit, const AdInfo&)> interstitialClicked;
  std::function<void(const std::string& unit, const AdInfo&)> interstitialHidden;

  std::function<void(const std::string& unit, const AdInfo&)> rewardedLoaded;
  std::function<void(const std::string& unit, const std::string& message)> rewardedLoadFailed;
  std::function<void(const std::string& unit, const AdInfo&)> rewardedDisplayed;
  std::function<void(const std::string& unit, const std::string& message, const AdInfo&)> rewardedDisplayFailed;
  std::function<void(const std::string& unit, const AdInfo&)> rewardedClicked;
  std::function<void(const std::string& unit, const AdInfo&)> rewardedHidden;
  std::function<void(const std::string& unit, const AdReward&, const AdInfo&)> rewardedReceivedReward;

  std::function<void(const std::string& unit, const AdInfo&)> bannerLoaded;
  std::function<void(const std::string& unit, const std::string& message)> bannerLoadFailed;
  std::function<void(const std::string& unit, const AdInfo&)> bannerClicked;
  std::function<void(const std::string& unit, const AdInfo&)> bannerExpanded;
  std::function<void(const std::string& unit, const AdInfo&)> bannerCollapsed;

  std::function<void(const std::string& unit, const AdInfo&)> revenuePaid;  // every format; info.format tells
};

// The full-screen ad on screen, as an overlay draws it.
struct ShownAd {
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  // real seconds since it appeared, and its whole length
  double elapsed = 0;
  float length = 0;
  // rewarded: seconds of watching until the reward, and whether it was granted
  float watchTime = 0;
  bool rewardGranted = false;
};

// Stand-in for an ad mediation network: initialisation, then load and show per ad unit for
// interstitial, rewarded and banner ads, with their callbacks one frame or more later. A world has
// one (Of); its clock is the world's real time, so a frozen game does not stop it. Its records,
// waiting callbacks and ads live in storage it reuses, so ads during play take no heap block.
class AdNetwork : public engine::System {
 public:
  explicit AdNetwork(engine::World& world, AdNetworkSettings settings = {});
  ~AdNetwork() override;

  // The world's network, created with default settings seeded by the world's seed when missing;
  // ads close by themselves on the manual clock only.
  static AdNetwork& Of(engine::World& world);
  static AdNetwork* Find(engine::World& world);
  // Replaces the settings (and reseeds); ads already loaded stay loaded.
  void Configure(AdNetworkSettings settings);
  const AdNetworkSettings& settings() const { return settings_; }

  // ---- set-up ----
  void SetSdkKey(std::string key) { sdkKey_ = std::move(key); }
  void SetVerboseLogging(bool verbose) { verbose_ = verbose; }
  // The callbacks and the object whose life bounds them (none: no bound).
  void SetListener(AdNetworkListener listener, const engine::Object* owner = nullptr);
  // Other observers of paid impressions (the publishing layer's revenue reports); dropped with
  // their owner. Returns a number for RemoveRevenueListener.
  int AddRevenueListener(std::function<void(const std::string& unit, const AdInfo&)> listener,
                         const engine::Object* owner = nullptr);
  void RemoveRevenueListener(int id);
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }

  // ---- interstitial and rewarded ----
  void LoadInterstitial(const std::string& unit);
  bool IsInterstitialReady(const std::string& unit) const;
  void ShowInterstitial(const std::string& unit, const std::string& placement = "");
  void LoadRewardedAd(const std::string& unit);
  bool IsRewardedAdReady(const std::string& unit) const;
  void ShowRewardedAd(const std::string& unit, const std::string& placement = "");

  // ---- banner ----
  void CreateBanner(const std::string& unit, const std::string& position);
  // Loads a new ad into an existing banner unit.
  void LoadBanner(const std::string& unit);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  bool IsBannerShowing() const { return bannerShowing_; }

  // ---- the full-screen ad on screen ----
  const ShownAd* shown() const { return showing_ ? &shown_ : nullptr; }
  // The person closes the ad (a rewarded ad closed before its watch time earns nothing).
  void Close();
  void Click();

  // ---- failure injection, for tests and tools ----
  // The next `count` loads of that format come back unfilled whatever the fill rate.
  void FailNextLoads(AdFormat format, int count);
  // The next `count` shows fail to display.
  void FailNextShows(int count) { failShows_ += count; }

  // The last kKeptCalls calls the adapter made, newest last ("load interstitial ...", "show
  // rewarded ..."), for tests.
  static constexpr size_t kKeptCalls = 128;
  std::vector<std::string> calls() const;
  int pendingCallbacks() const;

  void BeginFrame() override;

 private:
  // What a waiting callback tells when it is due.
  enum class Callback : uint8_t { SdkInitialized, Loaded, LoadFinished, Displayed, DisplayFailed, Clicked, Hidden,
                                  RewardReceived, BannerShown };
  // A waiting callback; its slot and the capacity of its texts serve the next one.
  struct Pending {
    bool inUse = false;
    double due = 0;
    uint64_t order = 0;
    Callback what = Callback::Loaded;
    AdFormat format = AdFormat::Interstitial;
    bool filled = false;
    std::string unit, message;
    AdInfo info;
  };
  struct Unit {
    bool loading = false;
    // an ad waits in the unit; `ad` keeps its storage while there is none
    bool hasAd = false;
    AdInfo ad;
  };

  double Now() const;
  Pending& Schedule(double delay, Callback what, AdFormat format, const std::string& unit);
  void Deliver(const Pending& p);
  void FinishLoad(const Pending& p);
  void Record(std::initializer_list<std::string_view> parts);
  void Load(AdFormat format, const std::string& unit);
  void Show(AdFormat format, const std::string& unit, const std::string& placement);
  void EndShow(bool byPerson);
  void FillInfo(AdInfo& info, AdFormat format, const std::string& unit);
  bool ListenerAlive() const;
  // Calls a listener callback that is set and whose owner still lives.
  template <class F, class... A>
  void Notify(const F& callback, const A&... args) const {
    if (callback && ListenerAlive()) callback(args...);
  }
  std::map<std::string, Unit>& Units(AdFormat format);
  const std::map<std::string, Unit>& Units(AdFormat format) const;

  engine::World& world_;
  AdNetworkSettings settings_;
  engine::Random random_;
  AdNetworkListener listener_;
  engine::ObjectId owner_;
  bool hasOwner_ = false;
  std::string sdkKey_;
  bool verbose_ = false;
  bool initStarted_ = false;
  bool initialized_ = false;
  std::map<std::string, Unit> interstitials_, rewardeds_, banners_;
  std::string bannerUnit_;
  bool bannerShowing_ = false;
  bool showing_ = false;
  ShownAd shown_;
  AdInfo shownInfo_;
  double showStartedAt_ = 0;
  std::map<AdFormat, int> failLoads_;
  int failShows_ = 0;
  struct RevenueListener {
    int id = 0;
    std::function<void(const std::string&, const AdInfo&)> callback;
    engine::ObjectId owner;
    bool owned = false;
  };
  void PayRevenue(const std::string& unit, const AdInfo& info);

  std::vector<RevenueListener> revenueListeners_;
  std::vector<RevenueListener> payingListeners_;
  bool payingRevenue_ = false;
  int nextRevenueListener_ = 1;
  std::vector<Pending> pending_;
  // the due callbacks of this frame, in order, and the one being delivered
  std::vector<uint32_t> due_;
  Pending delivering_;
  uint64_t order_ = 0;
  AdInfo loadedInfo_;
  // ring of the last calls: the call numbered n is kept at n % kKeptCalls
  std::vector<std::string> calls_;
  size_t callCount_ = 0;
  std::string logLine_;
};

}  // namespace services
