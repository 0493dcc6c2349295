#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/system.h"

namespace engine {
class World;
}

namespace services {

enum class DependencyStatus {
  Available = 0,
  UnavailableDisabled = 1,
  UnavailableInvalid = 2,
  UnavailableMissing = 3,
  UnavailablePermission = 4,
  UnavailableUpdaterequired = 5,
  UnavailableUpdating = 6,
  UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

// How an asynchronous step of the service ended; Faulted and Canceled also count as completed.
enum class TaskStatus { Created, Running, RanToCompletion, Canceled, Faulted };
const char* TaskStatusName(TaskStatus status);
inline bool IsCompleted(TaskStatus s) {
  return s == TaskStatus::RanToCompletion || s == TaskStatus::Canceled || s == TaskStatus::Faulted;
}

enum class LastFetchStatus { Success, Failure, Pending };

struct FetchInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  // UTC, "YYYY-MM-DD HH:MM:SS"; empty before the first successful fetch.
  std::string fetchTime;
};

// The remote configuration service: a dependency check, in-service defaults, a fetch of the
// key/value JSON document over HTTP with a cache age, fetch information, activation, and the
// activated keys with their text values. Completions come on the main thread in a later frame.
class RemoteConfigService : public engine::System {
 public:
  // Where the production service keeps the document; the game's backend option may route it.
  static constexpr const char* DEFAULT_DOCUMENT_URL = "https://cdn.tandrel.games/RemoteConfig.json";

  // What a fetched document may hold; a larger, deeper or wider one is refused whole, and the
  // values of the last good one (the snapshot) stay in force.
  static constexpr size_t kMaxDocumentBytes = 1u << 20;
  static constexpr int kMaxDocumentDepth = 32;
  static constexpr size_t kMaxKeys = 1024;

  using Values = std::vector<std::pair<std::string, std::string>>;
  // The document: a JSON object of key → value, text values as they are and others in their JSON
  // form, in the document's order. False with what is wrong in `why` ("not a JSON object").
  static bool ParseDocument(std::string_view body, Values& out, std::string& why);

  static RemoteConfigService& Of(engine::World& world);
  static RemoteConfigService& Current();

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);
  void SetDefaults(std::map<std::string, std::string> defaults, std::function<void()> done);
  // Asks the server unless a successful fetch is younger than the cache age.
  void Fetch(double cacheAgeSeconds, std::function<void(TaskStatus)> done);
  FetchInfo Info() const { return info_; }
  // Makes the last fetched values the active ones; true when they changed.
  void Activate(std::function<void(bool changed)> done);
  // Activated keys in the document's order (in-service defaults after them).
  std::vector<std::string> Keys() const;
  std::string StringValue(const std::string& key) const;

  // settings and simulation
  void SetDocumentUrl(std::string url) { documentUrl_ = std::move(url); }
  const std::string& documentUrl() const { return documentUrl_; }
  void SetDependencyStatus(DependencyStatus status) { dependencyStatus_ = status; }
  int fetchRequests() const { return fetchRequests_; }

 private:
  void Later(std::function<void()> work);

  std::string documentUrl_ = DEFAULT_DOCUMENT_URL;
  DependencyStatus dependencyStatus_ = DependencyStatus::Available;
  std::map<std::string, std::string> defaults_;
  Values fetched_;
  Values active_;
  // Position of each active key in active_.
  std::unordered_map<std::string, size_t> activeIndex_;
  FetchInfo info_;
  double lastSuccessRealTime_ = -1;
  int fetchRequests_ = 0;
};

}  // namespace services
