#pragma once
#include <functional>
#include <map>
#include <string>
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
  std::vector<std::pair<std::string, std::string>> fetched_;
  std::vector<std::pair<std::string, std::string>> active_;
  FetchInfo info_;
  double lastSuccessRealTime_ = -1;
  int fetchRequests_ = 0;
};

}  // namespace services
