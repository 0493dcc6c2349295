#include "services/ads/ad_network.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace services {

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
  }
  return "unknown";
}

AdNetwork::AdNetwork(engine::World& world, AdNetworkSettings settings)
    : world_(world), settings_(std::move(settings)), random_(settings_.seed) {}

AdNetwork::~AdNetwork() = default;

AdNetwork* AdNetwork::Find(engine::World& world) { return world.GetSystem<AdNetwork>(); }

AdNetwork& AdNetwork::Of(engine::World& world) {
  if (AdNetwork* found = Find(world)) return *found;
  AdNetworkSettings settings;
  // Its own stream, so that ads never shift the game's own random draws.
  settings.seed = world.seed() * 2654435761u + 0xAD5u;
  // On the wall clock a person is playing: the ad waits for the cross once it is over.
  settings.autoClose = world.time().manualClock;
  return world.AddSystem<AdNetwork>(world, settings);
}

void AdNetwork::Configure(AdNetworkSettings settings) {
  settings_ = std::move(settings);
  random_.InitState(settings_.seed);
}

void AdNetwork::SetListener(AdNetworkListener listener, const engine::Object* owner) {
  listener_ = std::move(listener);
  hasOwner_ = owner != nullptr;
  owner_ = owner ? owner->Id() : engine::ObjectId{};
}

int AdNetwork::AddRevenueListener(std::function<void(const std::string&, const AdInfo&)> listener,
                                  const engine::Object* owner) {
  const int id = nextRevenueListener_++;
  revenueListeners_.push_back({id, std::move(listener), owner ? owner->Id() : engine::ObjectId{}, owner != nullptr});
  return id;
}

void AdNetwork::RemoveRevenueListener(int id) {
  std::erase_if(revenueListeners_, [id](const RevenueListener& l) { return l.id == id; });
}

void AdNetwork::PayRevenue(const std::string& unit, const AdInfo& info) {
  Notify(listener_.revenuePaid, unit, info);
  std::erase_if(revenueListeners_,
                [](const RevenueListener& l) { return l.owned && !engine::Object::Resolve(l.owner); });
  // A copy: a listener may add or remove listeners.
  const auto listeners = revenueListeners_;
  for (const RevenueListener& l : listeners)
    if (l.callback) l.callback(unit, info);
}

bool AdNetwork::ListenerAlive() const { return !hasOwner_ || engine::Object::Resolve(owner_) != nullptr; }

double AdNetwork::Now() const { return world_.time().unscaledTime; }

void AdNetwork::Schedule(double delay, std::function<void()> deliver) {
  pending_.push_back({Now() + std::max(0.0, delay), ++order_, std::move(deliver)});
}

void AdNetwork::Record(std::string call) {
  if (verbose_) engine::LogInfo("[ad network] " + call);
  calls_.push_back(std::move(call));
}

std::map<std::string, AdNetwork::Unit>& AdNetwork::Units(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return interstitials_;
    case AdFormat::Rewarded: return rewardeds_;
    case AdFormat::Banner: break;
  }
  return banners_;
}

const std::map<std::string, AdNetwork::Unit>& AdNetwork::Units(AdFormat format) const {
  return const_cast<AdNetwork*>(this)->Units(format);
}

// ---- set-up ----

void AdNetwork::InitializeSdk() {
  Record("initialize");
  if (initStarted_) return;
  initStarted_ = true;
  if (settings_.initFails) {
    engine::LogWarning("[ad network] initialisation failed: the network is unreachable");
    return;
  }
  Schedule(settings_.initLatency, [this] {
    initialized_ = true;
    Notify(listener_.sdkInitialized, "{\"network\":\"" + settings_.networkName + "\",\"consent\":\"unknown\"}");
  });
}

AdInfo AdNetwork::MakeInfo(AdFormat format, const std::string& unit) {
  AdInfo info;
  info.adUnitId = unit;
  info.networkName = settings_.networkName;
  info.format = format;
  double low = settings_.interstitialRevenueMin, high = settings_.interstitialRevenueMax;
  if (format == AdFormat::Rewarded) low = settings_.rewardedRevenueMin, high = settings_.rewardedRevenueMax;
  if (format == AdFormat::Banner) low = settings_.bannerRevenueMin, high = settings_.bannerRevenueMax;
  info.revenue = low + (high - low) * random_.Value();
  return info;
}

// ---- loads ----

void AdNetwork::Load(AdFormat format, const std::string& unit) {
  Record(std::string("load ") + AdFormatName(format) + " " + unit);
  Unit& u = Units(format)[unit];
  const float latency = random_.Range(settings_.loadLatencyMin, settings_.loadLatencyMax);
  const bool filledDraw = random_.Value() < settings_.fillRate || settings_.fillRate >= 1.0;
  std::string message;
  bool filled = filledDraw;
  if (format == AdFormat::Banner) bannerUnit_ = unit;
  if (!initialized_) {
    filled = false;
    message = "The network is not initialised";
  } else if (int& fails = failLoads_[format]; fails > 0) {
    --fails;
    filled = false;
    message = "No fill (injected)";
  } else if (!filled) {
    message = "No fill";
  }
  if (u.loaded && format != AdFormat::Banner) {
    // An ad already waits in the unit: the load answers at once with it.
    const AdInfo info = *u.loaded;
    Schedule(0, [this, format, unit, info] {
      if (format == AdFormat::Interstitial) Notify(listener_.interstitialLoaded, unit, info);
      if (format == AdFormat::Rewarded) Notify(listener_.rewardedLoaded, unit, info);
    });
    return;
  }
  u.loading = true;
  Schedule(initialized_ ? latency : 0, [this, format, unit, filled, message] {
    Unit& target = Units(format)[unit];
    target.loading = false;
    if (!filled) {
      target.loaded.reset();
      if (format == AdFormat::Interstitial) Notify(listener_.interstitialLoadFailed, unit, message);
      if (format == AdFormat::Rewarded) Notify(listener_.rewardedLoadFailed, unit, message);
      if (format == AdFormat::Banner) Notify(listener_.bannerLoadFailed, unit, message);
      return;
    }
    target.loaded = MakeInfo(format, unit);
    const AdInfo info = *target.loaded;
    if (format == AdFormat::Interstitial) Notify(listener_.interstitialLoaded, unit, info);
    if (format == AdFormat::Rewarded) Notify(listener_.rewardedLoaded, unit, info);
    if (format == AdFormat::Banner) {
      // A banner on screen earns with every new ad it receives; one shown only now, from the
      // loaded callback, earns once, with its show.
      const bool wasShowing = bannerShowing_;
      Notify(listener_.bannerLoaded, unit, info);
      if (wasShowing) PayRevenue(unit, info);
    }
  });
}

void AdNetwork::LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
void AdNetwork::LoadRewardedAd(const std::string& unit) { Load(AdFormat::Rewarded, unit); }

bool AdNetwork::IsInterstitialReady(const std::string& unit) const {
  auto it = interstitials_.find(unit);
  return initialized_ && it != interstitials_.end() && it->second.loaded.has_value();
}

bool AdNetwork::IsRewardedAdReady(const std::string& unit) const {
  auto it = rewardeds_.find(unit);
  return initialized_ && it != rewardeds_.end() && it->second.loaded.has_value();
}

// ---- shows ----

void AdNetwork::Show(AdFormat format, const std::string& unit, const std::string& placement) {
  Record(std::string("show ") + AdFormatName(format) + " " + unit);
  Unit& u = Units(format)[unit];
  std::string failure;
  if (!initialized_) failure = "The network is not initialised";
  else if (!u.loaded) failure = "No ad is loaded in this unit";
  else if (shown_) failure = "Another ad is on screen";
  else if (failShows_ > 0) failure = "Display failed (injected)";
  else if (settings_.displayFailureRate > 0 && random_.Value() < settings_.displayFailureRate)
    failure = "Display failed";
  if (!failure.empty()) {
    if (failShows_ > 0 && failure == "Display failed (injected)") --failShows_;
    AdInfo info = u.loaded ? *u.loaded : AdInfo{unit, settings_.networkName, placement, 0, format};
    // A failed show uses the ad up, as a real network does once it tried to play it.
    if (initialized_ && !(failure == "Another ad is on screen")) u.loaded.reset();
    Schedule(0, [this, format, unit, failure, info] {
      if (format == AdFormat::Interstitial) Notify(listener_.interstitialDisplayFailed, unit, failure, info);
      if (format == AdFormat::Rewarded) Notify(listener_.rewardedDisplayFailed, unit, failure, info);
    });
    return;
  }
  shownInfo_ = *u.loaded;
  shownInfo_.placement = placement;
  u.loaded.reset();
  ShownAd ad;
  ad.format = format;
  ad.adUnitId = unit;
  ad.length = format == AdFormat::Rewarded ? settings_.rewardedLength : settings_.interstitialLength;
  ad.watchTime = format == AdFormat::Rewarded ? std::min(settings_.rewardedWatchTime, ad.length) : 0;
  shown_ = ad;
  const AdInfo info = shownInfo_;
  showStartedAt_ = Now();
  Schedule(0, [this, format, unit, info] {
    if (format == AdFormat::Interstitial) Notify(listener_.interstitialDisplayed, unit, info);
    if (format == AdFormat::Rewarded) Notify(listener_.rewardedDisplayed, unit, info);
    PayRevenue(unit, info);
  });
}

void AdNetwork::ShowInterstitial(const std::string& unit, const std::string& placement) {
  Show(AdFormat::Interstitial, unit, placement);
}
void AdNetwork::ShowRewardedAd(const std::string& unit, const std::string& placement) {
  Show(AdFormat::Rewarded, unit, placement);
}

void AdNetwork::Close() {
  if (!shown_) return;
  Record(std::string("close ") + AdFormatName(shown_->format));
  EndShow(true);
}

void AdNetwork::Click() {
  if (!shown_) return;
  const AdFormat format = shown_->format;
  const std::string unit = shown_->adUnitId;
  const AdInfo info = shownInfo_;
  Schedule(0, [this, format, unit, info] {
    if (format == AdFormat::Interstitial) Notify(listener_.interstitialClicked, unit, info);
    if (format == AdFormat::Rewarded) Notify(listener_.rewardedClicked, unit, info);
  });
}

void AdNetwork::EndShow(bool) {
  const ShownAd ad = *shown_;
  const AdInfo info = shownInfo_;
  shown_.reset();
  Schedule(0, [this, ad, info] {
    if (ad.format == AdFormat::Interstitial) Notify(listener_.interstitialHidden, ad.adUnitId, info);
    if (ad.format == AdFormat::Rewarded) Notify(listener_.rewardedHidden, ad.adUnitId, info);
  });
}

// ---- banner ----

void AdNetwork::CreateBanner(const std::string& unit, const std::string& position) {
  Record("create banner " + unit + " at " + position);
  bannerUnit_ = unit;
  Load(AdFormat::Banner, unit);
}

void AdNetwork::LoadBanner(const std::string& unit) { Load(AdFormat::Banner, unit); }

void AdNetwork::ShowBanner(const std::string& unit) {
  Record("show banner " + unit);
  if (bannerShowing_) return;
  bannerShowing_ = true;
  auto it = banners_.find(unit);
  if (it != banners_.end() && it->second.loaded) {
    const AdInfo info = *it->second.loaded;
    Schedule(0, [this, unit, info] {
      PayRevenue(unit, info);
    });
  }
}

void AdNetwork::HideBanner(const std::string& unit) {
  Record("hide banner " + unit);
  bannerShowing_ = false;
}

void AdNetwork::FailNextLoads(AdFormat format, int count) { failLoads_[format] += count; }

// ---- the frame ----

void AdNetwork::BeginFrame() {
  if (shown_) {
    shown_->elapsed = Now() - showStartedAt_;
    if (shown_->format == AdFormat::Rewarded && !shown_->rewardGranted && shown_->elapsed + 1e-6 >= shown_->watchTime) {
      shown_->rewardGranted = true;
      const std::string unit = shown_->adUnitId;
      const AdInfo info = shownInfo_;
      const AdReward reward{settings_.rewardLabel, settings_.rewardAmount};
      Schedule(0, [this, unit, reward, info] {
        Notify(listener_.rewardedReceivedReward, unit, reward, info);
      });
    }
    if (settings_.autoClose && shown_->elapsed + 1e-6 >= shown_->length) EndShow(false);
  }
  if (pending_.empty()) return;
  const double now = Now();
  // Due callbacks in the order they were scheduled; those a callback schedules wait for a later frame.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Pending& p : due) p.deliver();
}

}  // namespace services
