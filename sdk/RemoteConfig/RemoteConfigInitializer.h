#pragma once
#include <functional>

#include "framework/Scripts/Delegates.h"

namespace services {
class RemoteConfigService;
}

namespace Tandrel {

// Starts the remote configuration service: dependency check, empty in-service defaults, a fetch
// that always asks the server, activation; then reports success or failure to the start-up.
class RemoteConfigInitializer {
 public:
  static RemoteConfigInitializer& Instance();

  // Raised with the service's activated configuration.
  Event<services::RemoteConfigService&> OnRemoteConfigInitialized;
  Event<> OnRemoteConfigInitializeFailed;

  void InitializeRemoteConfig();
  void SetRemoteConfigDefaults();
  void FetchRemoteConfig(std::function<void()> onFetchAndActivateSuccessful);
  void ActivateRetrievedRemoteConfigValues(std::function<void()> onFetchAndActivateSuccessful);
  void InitializeCommonDataAndStartGame();

  // The service's default configuration object, set at each step.
  services::RemoteConfigService* remoteConfig = nullptr;
  // Set once the service's dependencies are available.
  services::RemoteConfigService* app = nullptr;

 private:
  RemoteConfigInitializer() = default;
};

}  // namespace Tandrel
