/*
 * Runs the remote configuration start-up as a chain of callbacks: dependency check, defaults,
 * fetch, activation, each begun from the callback of the one before. A chain begun by
 * InitializeRemoteConfig ends in one of the two events, so listeners must be added before that
 * call. The callbacks capture this, which the function-local static instance keeps valid while the
 * process runs.
 */
#include "sdk/RemoteConfig/RemoteConfigInitializer.h"

#include "engine/platform/log.h"
#include "services/remote_config/remote_config_service.h"

namespace Tandrel {

using services::RemoteConfigService;

RemoteConfigInitializer& RemoteConfigInitializer::Instance() {
  static RemoteConfigInitializer instance;
  return instance;
}

void RemoteConfigInitializer::InitializeRemoteConfig() {
  RemoteConfigService::Current().CheckAndFixDependencies([this](services::DependencyStatus status) {
    if (status == services::DependencyStatus::Available) {
      // Must be set before the defaults step, because that step leads to FetchRemoteConfig, which
      // only logs and returns while app is null.
      app = &RemoteConfigService::Current();
      SetRemoteConfigDefaults();
      return;
    }
    OnRemoteConfigInitializeFailed.Invoke();
    engine::LogError(std::string("Could not resolve all remote configuration dependencies: ") +
                     services::DependencyStatusName(status) + "; the service is not safe to use");
  });
}

void RemoteConfigInitializer::SetRemoteConfigDefaults() {
  remoteConfig = &RemoteConfigService::Current();
  // Every default of the game lives in RemoteManager, none in the service.
  remoteConfig->SetDefaults({}, [this] { FetchRemoteConfig([this] { InitializeCommonDataAndStartGame(); }); });
}

void RemoteConfigInitializer::FetchRemoteConfig(std::function<void()> onFetchAndActivateSuccessful) {
  if (!app) {
    engine::LogError("The remote configuration service must be initialised before fetching");
    return;
  }
  engine::LogInfo("Fetching data...");
  remoteConfig = &RemoteConfigService::Current();
  // The lambda is mutable so that done can be moved onward; in a const lambda std::move would copy
  // it.
  remoteConfig->Fetch(0, [this, done = std::move(onFetchAndActivateSuccessful)](services::TaskStatus status) mutable {
    if (services::IsCompleted(status)) {
      ActivateRetrievedRemoteConfigValues(std::move(done));
      return;
    }
    engine::LogError(std::string("FetchAsync incomplete: Status '") + services::TaskStatusName(status) + "'");
    OnRemoteConfigInitializeFailed.Invoke();
  });
}

void RemoteConfigInitializer::ActivateRetrievedRemoteConfigValues(std::function<void()> onFetchAndActivateSuccessful) {
  remoteConfig = &RemoteConfigService::Current();
  services::FetchInfo info = remoteConfig->Info();
  // A completed task is not enough to go on: the service's own record of the last fetch must also
  // say Success.
  if (info.lastFetchStatus != services::LastFetchStatus::Success) {
    OnRemoteConfigInitializeFailed.Invoke();
    return;
  }
  // info is captured by value because this function may have returned when the callback runs. The
  // bool is not looked at, and an empty done is allowed.
  remoteConfig->Activate([info, done = std::move(onFetchAndActivateSuccessful)](bool) {
    engine::LogInfo("Remote data loaded and ready (last fetch time " + info.fetchTime + ").");
    if (done) done();
  });
}

void RemoteConfigInitializer::InitializeCommonDataAndStartGame() {
  if (remoteConfig) OnRemoteConfigInitialized.Invoke(*remoteConfig);
}

}  // namespace Tandrel
