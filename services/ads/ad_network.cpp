/*
 * Simulates an ad network inside a world: load and show requests change per-unit state and leave
 * callbacks waiting, which BeginFrame later hands to the listener. Load and Show never call the
 * listener themselves; they fill a Pending slot through Schedule, and BeginFrame sorts the due
 * slots and passes a copy of each to Deliver. InitializeSdk must be called and its callback
 * delivered first, since until then loads end unfilled and shows fail. One full-screen ad at a
 * time lives in shown_ and shownInfo_. Random draws share one seeded generator, so the order of
 * calls affects the outcomes.
 */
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
  // Reached only by a value outside the three enumerators.
  return "unknown";
}

// random_ is seeded from the member settings_, which works because the header declares settings_
// before random_ and members are initialised in that order. calls_ gets its full size here, as
// Record indexes it without growing it.
AdNetwork::AdNetwork(engine::World& world, AdNetworkSettings settings)
    : world_(world), settings_(std::move(settings)), random_(settings_.seed), calls_(kKeptCalls) {
  // Room for the records and callbacks of a session, made now rather than during play.
  for (std::string& call : calls_) call.reserve(64);
  // Sixteen is a starting capacity, not a limit: Schedule adds a slot when all are in use.
  pending_.reserve(16);
  due_.reserve(16);
  logLine_.reserve(96);
}

AdNetwork::~AdNetwork() = default;

AdNetwork* AdNetwork::Find(engine::World& world) { return world.GetSystem<AdNetwork>(); }

// The settings below apply only when the world has no network yet; an existing one is returned
// with the settings it has.
AdNetwork& AdNetwork::Of(engine::World& world) {
  if (AdNetwork* found = Find(world)) return *found;
  AdNetworkSettings settings;
  // Its own stream, so that ads never shift the game's own random draws.
  settings.seed = world.seed() * 2654435761u + 0xAD5u;
  // On the wall clock a person is playing: the ad waits for the cross once it is over.
  settings.autoClose = world.time().manualClock;
  return world.AddSystem<AdNetwork>(world, settings);
}

// Callbacks already waiting keep their due times, and an ad on screen keeps the length copied at
// its show. A load still waiting draws its revenue from the new settings, because FillInfo runs
// when the load finishes.
void AdNetwork::Configure(AdNetworkSettings settings) {
  settings_ = std::move(settings);
  random_.InitState(settings_.seed);
}

void AdNetwork::SetListener(AdNetworkListener listener, const engine::Object* owner) {
  listener_ = std::move(listener);
  // Kept apart from the id so that "no owner", which lets callbacks run without bound, differs
  // from "owner destroyed", which silences them in ListenerAlive.
  hasOwner_ = owner != nullptr;
  owner_ = owner ? owner->Id() : engine::ObjectId{};
}

int AdNetwork::AddRevenueListener(std::function<void(const std::string&, const AdInfo&)> listener,
                                  const engine::Object* owner) {
  // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
  // newer listener.
  const int id = nextRevenueListener_++;
  revenueListeners_.push_back({id, std::move(listener), owner ? owner->Id() : engine::ObjectId{}, owner != nullptr});
  return id;
}

void AdNetwork::RemoveRevenueListener(int id) {
  std::erase_if(revenueListeners_, [id](const RevenueListener& l) { return l.id == id; });
}

void AdNetwork::PayRevenue(const std::string& unit, const AdInfo& info) {
  Notify(listener_.revenuePaid, unit, info);
  // Dead owners are dropped before the list is copied, so their callbacks are not in the round
  // that follows.
  std::erase_if(revenueListeners_,
                [](const RevenueListener& l) { return l.owned && !engine::Object::Resolve(l.owner); });
  // A copy: a listener may add or remove listeners. The kept one serves unless a listener pays
  // revenue again from inside.
  if (payingRevenue_) {
    // A nested payment needs a list of its own: refilling payingListeners_ here would destroy the
    // entries the outer loop is walking.
    const auto listeners = revenueListeners_;
    for (const RevenueListener& l : listeners)
      if (l.callback) l.callback(unit, info);
    return;
  }
  payingRevenue_ = true;
  payingListeners_ = revenueListeners_;
  for (const RevenueListener& l : payingListeners_)
    if (l.callback) l.callback(unit, info);
  // Releases the copied callbacks and what they captured, while the vector keeps its capacity for
  // the next payment.
  payingListeners_.clear();
  payingRevenue_ = false;
}

bool AdNetwork::ListenerAlive() const { return !hasOwner_ || engine::Object::Resolve(owner_) != nullptr; }

double AdNetwork::Now() const { return world_.time().unscaledTime; }

// Takes the first free slot and returns it so that the caller can add a message or info. The info
// of a reused slot is not reset, so every caller whose callback passes info on must set it. The
// reference holds only until the next Schedule, which may grow pending_ and move the slots.
AdNetwork::Pending& AdNetwork::Schedule(double delay, Callback what, AdFormat format, const std::string& unit) {
  Pending* slot = nullptr;
  for (Pending& p : pending_)
    if (!p.inUse) {
      slot = &p;
      break;
    }
  if (!slot) slot = &pending_.emplace_back();
  slot->inUse = true;
  slot->due = Now() + std::max(0.0, delay);
  // Callbacks scheduled in the same frame with no delay share one due time; this rising number
  // keeps them in the order they were made.
  slot->order = ++order_;
  slot->what = what;
  slot->format = format;
  slot->filled = false;
  slot->unit = unit;
  slot->message.clear();
  return *slot;
}

// Free slots stay in the vector, so its size is not the answer. During delivery the callback being
// told is no longer counted, but those still to come in that frame are.
int AdNetwork::pendingCallbacks() const {
  return static_cast<int>(std::count_if(pending_.begin(), pending_.end(), [](const Pending& p) { return p.inUse; }));
}

void AdNetwork::Record(std::initializer_list<std::string_view> parts) {
  // The ring overwrites its oldest entry: with 128 places, the call numbered 128, counting from 0,
  // lands in place 0 again.
  std::string& call = calls_[callCount_ % kKeptCalls];
  ++callCount_;
  call.clear();
  for (std::string_view part : parts) call += part;
  if (!verbose_) return;
  logLine_.assign("[ad network] ");
  logLine_ += call;
  engine::LogInfo(logLine_);
}

std::vector<std::string> AdNetwork::calls() const {
  const size_t kept = std::min(callCount_, kKeptCalls);
  std::vector<std::string> out;
  out.reserve(kept);
  // Walks from the oldest kept call to the newest. After 130 calls, i runs from 2 to 129 and reads
  // places 2 to 127, then 0 and 1.
  for (size_t i = callCount_ - kept; i < callCount_; ++i) out.push_back(calls_[i % kKeptCalls]);
  return out;
}

std::map<std::string, AdNetwork::Unit>& AdNetwork::Units(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return interstitials_;
    case AdFormat::Rewarded: return rewardeds_;
    case AdFormat::Banner: break;
  }
  return banners_;
}

// Casting const away is sound here because the other overload only picks a map and changes
// nothing.
const std::map<std::string, AdNetwork::Unit>& AdNetwork::Units(AdFormat format) const {
  return const_cast<AdNetwork*>(this)->Units(format);
}

// ---- set-up ----

void AdNetwork::InitializeSdk() {
  // Recorded before the check, so repeated calls show up in calls() although only the first one
  // has an effect.
  Record({"initialize"});
  if (initStarted_) return;
  initStarted_ = true;
  if (settings_.initFails) {
    engine::LogWarning("[ad network] initialisation failed: the network is unreachable");
    return;
  }
  // SdkInitialized uses neither format nor unit; the two arguments only fill the slot.
  Schedule(settings_.initLatency, Callback::SdkInitialized, AdFormat::Interstitial, std::string());
}

void AdNetwork::FillInfo(AdInfo& info, AdFormat format, const std::string& unit) {
  info.adUnitId = unit;
  info.networkName = settings_.networkName;
  // A loaded ad has no placement yet; Show writes it into its own copy.
  info.placement.clear();
  info.format = format;
  double low = settings_.interstitialRevenueMin, high = settings_.interstitialRevenueMax;
  if (format == AdFormat::Rewarded) low = settings_.rewardedRevenueMin, high = settings_.rewardedRevenueMax;
  if (format == AdFormat::Banner) low = settings_.bannerRevenueMin, high = settings_.bannerRevenueMax;
  // Maps the draw onto the range: for an interstitial at the default 0.004 to 0.012, a draw of 0.5
  // gives 0.004 + 0.008 * 0.5 = 0.008.
  info.revenue = low + (high - low) * random_.Value();
}

// ---- loads ----

void AdNetwork::Load(AdFormat format, const std::string& unit) {
  Record({"load ", AdFormatName(format), " ", unit});
  Unit& u = Units(format)[unit];
  // Latency and fill are drawn before the outcome is decided, so each load takes both draws here
  // even when it is refused. The revenue draw comes later and only for a filled ad.
  const float latency = random_.Range(settings_.loadLatencyMin, settings_.loadLatencyMax);
  // The second test keeps a rate of 1 a certain fill even if the draw came out as exactly 1.
  const bool filledDraw = random_.Value() < settings_.fillRate || settings_.fillRate >= 1.0;
  const char* message = "";
  bool filled = filledDraw;
  if (format == AdFormat::Banner) bannerUnit_ = unit;
  // The order of these cases picks the message, and a load made before initialisation does not use
  // up an injected failure.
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
  // Banners skip this shortcut, so each banner load goes through FinishLoad and can replace the ad
  // in place.
  if (u.hasAd && format != AdFormat::Banner) {
    // An ad already waits in the unit: the load answers at once with it.
    Schedule(0, Callback::Loaded, format, unit).info = u.ad;
    return;
  }
  u.loading = true;
  // The outcome is fixed now and only told later: a FailNextLoads call made while this load waits
  // does not touch it. A refusal before initialisation has no latency and is due at once.
  Pending& p = Schedule(initialized_ ? latency : 0, Callback::LoadFinished, format, unit);
  p.filled = filled;
  p.message = message;
}

void AdNetwork::FinishLoad(const Pending& p) {
  const AdFormat format = p.format;
  const std::string& unit = p.unit;
  Unit& target = Units(format)[unit];
  target.loading = false;
  if (!p.filled) {
    target.hasAd = false;
    if (format == AdFormat::Interstitial) Notify(listener_.interstitialLoadFailed, unit, p.message);
    if (format == AdFormat::Rewarded) Notify(listener_.rewardedLoadFailed, unit, p.message);
    if (format == AdFormat::Banner) Notify(listener_.bannerLoadFailed, unit, p.message);
    return;
  }
  FillInfo(target.ad, format, unit);
  // Set before the listener is told, so that it can find the ad ready and show it from inside the
  // loaded callback.
  target.hasAd = true;
  // The listener may load again into this unit: it is told of a copy.
  loadedInfo_ = target.ad;
  const AdInfo& info = loadedInfo_;
  if (format == AdFormat::Interstitial) Notify(listener_.interstitialLoaded, unit, info);
  if (format == AdFormat::Rewarded) Notify(listener_.rewardedLoaded, unit, info);
  if (format == AdFormat::Banner) {
    // A banner on screen earns with every new ad it receives; one shown only now, from the
    // loaded callback, earns once, with its show.
    const bool wasShowing = bannerShowing_;
    // A ShowBanner call from this callback finds the ad and schedules BannerShown, which pays.
    // Reading the flag after this line would pay for the same ad twice.
    Notify(listener_.bannerLoaded, unit, info);
    if (wasShowing) PayRevenue(unit, info);
  }
}

void AdNetwork::LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
void AdNetwork::LoadRewardedAd(const std::string& unit) { Load(AdFormat::Rewarded, unit); }

bool AdNetwork::IsInterstitialReady(const std::string& unit) const {
  // find, unlike the indexing in Load and Show, does not create an entry for a unit that is merely
  // asked about.
  auto it = interstitials_.find(unit);
  return initialized_ && it != interstitials_.end() && it->second.hasAd;
}

bool AdNetwork::IsRewardedAdReady(const std::string& unit) const {
  auto it = rewardeds_.find(unit);
  return initialized_ && it != rewardeds_.end() && it->second.hasAd;
}

// ---- shows ----

void AdNetwork::Show(AdFormat format, const std::string& unit, const std::string& placement) {
  Record({"show ", AdFormatName(format), " ", unit});
  Unit& u = Units(format)[unit];
  const char* failure = nullptr;
  bool injected = false;
  // The first reason that holds wins and the later tests are skipped. The random draw is therefore
  // made only when a failure rate is set, and an injected failure is counted down only when it is
  // the reason.
  if (!initialized_) failure = "The network is not initialised";
  else if (!u.hasAd) failure = "No ad is loaded in this unit";
  else if (showing_) failure = "Another ad is on screen";
  else if (failShows_ > 0) failure = "Display failed (injected)", injected = true;
  else if (settings_.displayFailureRate > 0 && random_.Value() < settings_.displayFailureRate)
    failure = "Display failed";
  if (failure) {
    if (injected) --failShows_;
    Pending& p = Schedule(0, Callback::DisplayFailed, format, unit);
    p.message = failure;
    // An ad refused because another is on screen stays loaded for a later show; the other failures
    // consume it.
    if (u.hasAd) {
      p.info = u.ad;
    } else {
      // The slot may still hold the info of an earlier callback, so all five fields are written.
      p.info.adUnitId = unit;
      p.info.networkName = settings_.networkName;
      p.info.placement = placement;
      p.info.revenue = 0;
      p.info.format = format;
    }
    // A failed show uses the ad up, as a real network does once it tried to play it.
    if (initialized_ && !showing_) u.hasAd = false;
    return;
  }
  // Copied out of the unit because the next ad may load into it while this one plays, and the
  // click, reward and hidden callbacks still need this one's data.
  shownInfo_ = u.ad;
  shownInfo_.placement = placement;
  u.hasAd = false;
  shown_.format = format;
  shown_.adUnitId = unit;
  shown_.elapsed = 0;
  shown_.length = format == AdFormat::Rewarded ? settings_.rewardedLength : settings_.interstitialLength;
  // The watch time cannot exceed the ad: with a length of 8 and a setting of 10, the reward comes
  // at 8.
  shown_.watchTime = format == AdFormat::Rewarded ? std::min(settings_.rewardedWatchTime, shown_.length) : 0;
  shown_.rewardGranted = false;
  // Takes effect at once, ahead of the Displayed callback, so a second show in the same frame
  // already fails.
  showing_ = true;
  showStartedAt_ = Now();
  Schedule(0, Callback::Displayed, format, unit).info = shownInfo_;
}

void AdNetwork::ShowInterstitial(const std::string& unit, const std::string& placement) {
  Show(AdFormat::Interstitial, unit, placement);
}
void AdNetwork::ShowRewardedAd(const std::string& unit, const std::string& placement) {
  Show(AdFormat::Rewarded, unit, placement);
}

// Only closes requested here are recorded; an ad that ends by itself goes straight to EndShow.
void AdNetwork::Close() {
  if (!showing_) return;
  Record({"close ", AdFormatName(shown_.format)});
  EndShow(true);
}

void AdNetwork::Click() {
  if (!showing_) return;
  Schedule(0, Callback::Clicked, shown_.format, shown_.adUnitId).info = shownInfo_;
}

void AdNetwork::EndShow(bool) {
  // The screen is free from here on, though the listener hears of it only when BeginFrame delivers
  // Hidden. shownInfo_ is left intact to fill that callback.
  showing_ = false;
  Schedule(0, Callback::Hidden, shown_.format, shown_.adUnitId).info = shownInfo_;
}

// ---- banner ----

void AdNetwork::CreateBanner(const std::string& unit, const std::string& position) {
  Record({"create banner ", unit, " at ", position});
  bannerUnit_ = unit;
  Load(AdFormat::Banner, unit);
}

void AdNetwork::LoadBanner(const std::string& unit) { Load(AdFormat::Banner, unit); }

void AdNetwork::ShowBanner(const std::string& unit) {
  Record({"show banner ", unit});
  // A repeated show earns nothing. The flag is one for all banner units, not one per unit.
  if (bannerShowing_) return;
  bannerShowing_ = true;
  auto it = banners_.find(unit);
  // With no ad yet, nothing is paid here; the flag is already on, so FinishLoad pays when a filled
  // load arrives.
  if (it != banners_.end() && it->second.hasAd) Schedule(0, Callback::BannerShown, AdFormat::Banner, unit).info = it->second.ad;
}

void AdNetwork::HideBanner(const std::string& unit) {
  Record({"hide banner ", unit});
  bannerShowing_ = false;
}

// Counts add up: two calls with 2 make the next four counted loads of the format fail.
void AdNetwork::FailNextLoads(AdFormat format, int count) { failLoads_[format] += count; }

// ---- the frame ----

void AdNetwork::Deliver(const Pending& p) {
  const std::string& unit = p.unit;
  const AdInfo& info = p.info;
  switch (p.what) {
    case Callback::SdkInitialized:
      // Set before the notification, so loads requested from inside the callback are accepted.
      initialized_ = true;
      Notify(listener_.sdkInitialized, "{\"network\":\"" + settings_.networkName + "\",\"consent\":\"unknown\"}");
      break;
    case Callback::Loaded:
      if (p.format == AdFormat::Interstitial) Notify(listener_.interstitialLoaded, unit, info);
      if (p.format == AdFormat::Rewarded) Notify(listener_.rewardedLoaded, unit, info);
      break;
    case Callback::LoadFinished: FinishLoad(p); break;
    case Callback::Displayed:
      if (p.format == AdFormat::Interstitial) Notify(listener_.interstitialDisplayed, unit, info);
      if (p.format == AdFormat::Rewarded) Notify(listener_.rewardedDisplayed, unit, info);
      PayRevenue(unit, info);
      break;
    case Callback::DisplayFailed:
      if (p.format == AdFormat::Interstitial) Notify(listener_.interstitialDisplayFailed, unit, p.message, info);
      if (p.format == AdFormat::Rewarded) Notify(listener_.rewardedDisplayFailed, unit, p.message, info);
      break;
    case Callback::Clicked:
      if (p.format == AdFormat::Interstitial) Notify(listener_.interstitialClicked, unit, info);
      if (p.format == AdFormat::Rewarded) Notify(listener_.rewardedClicked, unit, info);
      break;
    case Callback::Hidden:
      if (p.format == AdFormat::Interstitial) Notify(listener_.interstitialHidden, unit, info);
      if (p.format == AdFormat::Rewarded) Notify(listener_.rewardedHidden, unit, info);
      break;
    case Callback::RewardReceived:
      Notify(listener_.rewardedReceivedReward, unit, AdReward{settings_.rewardLabel, settings_.rewardAmount}, info);
      break;
    case Callback::BannerShown: PayRevenue(unit, info); break;
  }
}

void AdNetwork::BeginFrame() {
  if (showing_) {
    // Measured from the start time rather than summed per frame, so rounding does not build up.
    shown_.elapsed = Now() - showStartedAt_;
    // The small margin lets a clock that lands a hair short of the limit still count as reaching
    // it.
    if (shown_.format == AdFormat::Rewarded && !shown_.rewardGranted && shown_.elapsed + 1e-6 >= shown_.watchTime) {
      shown_.rewardGranted = true;
      Schedule(0, Callback::RewardReceived, AdFormat::Rewarded, shown_.adUnitId).info = shownInfo_;
    }
    // Must follow the reward check. If one long frame jumps from 9 to 13 seconds of a 12-second ad
    // with a watch time of 10, the reward is scheduled first and so reaches the listener before
    // Hidden.
    if (settings_.autoClose && shown_.elapsed + 1e-6 >= shown_.length) EndShow(false);
  }
  const double now = Now();
  // Due callbacks in the order they were scheduled; those a callback schedules wait for a later frame.
  due_.clear();
  // Indices are kept instead of pointers, since a callback may grow pending_ and move its slots.
  for (uint32_t i = 0; i < pending_.size(); ++i)
    if (pending_[i].inUse && pending_[i].due <= now + 1e-9) due_.push_back(i);
  if (due_.empty()) return;
  // Slots are reused, so their position says nothing about age: slot 0 may hold a newer callback
  // than slot 1.
  std::sort(due_.begin(), due_.end(), [this](uint32_t a, uint32_t b) {
    const Pending &pa = pending_[a], &pb = pending_[b];
    return pa.due != pb.due ? pa.due < pb.due : pa.order < pb.order;
  });
  // Each is taken out of its slot first: a callback may schedule others into the freed slots.
  for (size_t k = 0; k < due_.size(); ++k) {
    // The reference is not used after Deliver, which may move the slots. Slots still to be
    // delivered remain in use, so new callbacks cannot overwrite them.
    Pending& slot = pending_[due_[k]];
    slot.inUse = false;
    delivering_.what = slot.what;
    delivering_.format = slot.format;
    delivering_.filled = slot.filled;
    delivering_.unit = slot.unit;
    delivering_.message = slot.message;
    delivering_.info = slot.info;
    Deliver(delivering_);
  }
}

}  // namespace services
