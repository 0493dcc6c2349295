/*
 * Keeps three sets of text values: the defaults, the last fetched document and the activated one.
 * Lookups try the activated set first and the defaults second. A fetch parses the document into
 * the fetched set only, so what StringValue and Keys return stays the same until Activate copies
 * that set over and rebuilds the index. A failed download or parse leaves the fetched and
 * activated sets as they were. Completions are posted to the current world, except that of a real
 * download, which runs inside the HTTP client's callback.
 */
#include "services/remote_config/remote_config_service.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "services/http/bounded_json.h"
#include "services/http/http_client.h"

namespace services {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

const char* TaskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::Created: return "Created";
    case TaskStatus::Running: return "Running";
    case TaskStatus::RanToCompletion: return "RanToCompletion";
    case TaskStatus::Canceled: return "Canceled";
    case TaskStatus::Faulted: return "Faulted";
  }
  return "Unknown";
}

namespace {

std::string UtcNowText() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &utc);
  return buffer;
}

// Unscaled time, so the cache age keeps counting while the game's time scale is 0.
double RealTime() { return engine::World::HasCurrent() ? engine::World::Current().time().unscaledTime : 0; }

}  // namespace

bool RemoteConfigService::ParseDocument(std::string_view body, Values& out, std::string& why) {
  out.clear();
  nlohmann::json doc;
  // nlohmann::json sorts an object's keys, so the document's own order has to be collected
  // separately during the parse.
  std::vector<std::string> order;
  const JsonLimits limits{kMaxDocumentBytes, kMaxDocumentDepth, kMaxKeys};
  if (!ParseBoundedJson(body, limits, doc, why, &order)) return false;
  if (!doc.is_object()) {
    why = "not a JSON object";
    return false;
  }
  // Each key once, in the document's order; a repeated key has its last value.
  out.reserve(order.size());
  for (std::string& key : order) {
    const nlohmann::json& value = doc[key];
    // Strings lose their quotes and the rest becomes compact JSON: true gives "true" and [1, 2]
    // gives "[1,2]". The replace handler substitutes invalid UTF-8, where the default one would
    // throw.
    std::string text = value.is_string() ? value.get<std::string>()
                                         : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out.emplace_back(std::move(key), std::move(text));
  }
  return true;
}

RemoteConfigService& RemoteConfigService::Of(engine::World& world) {
  if (auto* s = world.GetSystem<RemoteConfigService>()) return *s;
  return world.AddSystem<RemoteConfigService>();
}

RemoteConfigService& RemoteConfigService::Current() { return Of(engine::World::Current()); }

void RemoteConfigService::Later(std::function<void()> work) {
  // With no current world the work is dropped, and its completion does not come.
  if (engine::World::HasCurrent()) engine::World::Current().Post(std::move(work));
}

void RemoteConfigService::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  // Read now rather than in the posted work, so a later SetDependencyStatus does not alter this
  // answer.
  DependencyStatus status = dependencyStatus_;
  Later([done = std::move(done), status] {
    if (done) done(status);
  });
}

void RemoteConfigService::SetDefaults(std::map<std::string, std::string> defaults, std::function<void()> done) {
  // Replaces the whole map without merging, and lookups see it at once, before done runs.
  defaults_ = std::move(defaults);
  Later([done = std::move(done)] {
    if (done) done();
  });
}

void RemoteConfigService::Fetch(double cacheAgeSeconds, std::function<void(TaskStatus)> done) {
  // A negative time means no success yet, and an age of 0 forces a download. After a success at
  // 100 s with an age of 60, a call at 150 s is answered here and one at 160 s downloads.
  if (lastSuccessRealTime_ >= 0 && cacheAgeSeconds > 0 && RealTime() - lastSuccessRealTime_ < cacheAgeSeconds) {
    Later([done = std::move(done)] {
      if (done) done(TaskStatus::RanToCompletion);
    });
    return;
  }
  ++fetchRequests_;
  info_.lastFetchStatus = LastFetchStatus::Pending;
  HttpRequest request{documentUrl_, {}, 0};
  request.maxBodyBytes = kMaxDocumentBytes;
  HttpClient::Current().Get(request, [this, done = std::move(done)](const HttpResponse& r) {
    Values values;
    std::string why;
    // Kept apart from ok so the log can tell a failed download from a refused document, for which
    // why holds the reason.
    const bool delivered = r.reached && r.status == 200 && r.failure == HttpFailure::None;
    const bool ok = delivered && ParseDocument(r.body, values, why);
    if (ok) {
      fetched_ = std::move(values);
      info_.lastFetchStatus = LastFetchStatus::Success;
      info_.fetchTime = UtcNowText();
      // Moved on success only, so a failure does not extend the cache age.
      lastSuccessRealTime_ = RealTime();
    } else {
      info_.lastFetchStatus = LastFetchStatus::Failure;
      engine::LogWarning("Remote configuration fetch failed: " +
                         (delivered ? "the document is " + why : DescribeFailure(r)));
    }
    if (done) done(ok ? TaskStatus::RanToCompletion : TaskStatus::Faulted);
  });
}

void RemoteConfigService::Activate(std::function<void(bool)> done) {
  // Compared before the copy. Both are ordered lists, so the same pairs in another order also
  // count as a change.
  bool changed = active_ != fetched_;
  active_ = fetched_;
  activeIndex_.clear();
  activeIndex_.reserve(active_.size());
  for (size_t i = 0; i < active_.size(); ++i) activeIndex_.insert_or_assign(active_[i].first, i);
  Later([done = std::move(done), changed] {
    if (done) done(changed);
  });
}

std::vector<std::string> RemoteConfigService::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : active_) keys.push_back(key);
  // Defaults follow in sorted key order, without those the activated set already holds.
  for (const auto& [key, value] : defaults_)
    if (!activeIndex_.contains(key)) keys.push_back(key);
  return keys;
}

std::string RemoteConfigService::StringValue(const std::string& key) const {
  // An activated empty text still wins over a default; a key found in neither set also gives an
  // empty string.
  if (auto it = activeIndex_.find(key); it != activeIndex_.end()) return active_[it->second].second;
  auto d = defaults_.find(key);
  return d == defaults_.end() ? std::string() : d->second;
}

}  // namespace services
