#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace services {
class RemoteConfigService;
}

namespace Tandrel {

class QuarnRemoteConfig;

// The publishing start-up: it waits for the device to be online, loads the last configuration
// snapshot, starts, fetches and activates the remote configuration, and once that and the logo
// are both done starts the analytics, asks for tracking authorisation and loads the game scene.
// One instance, kept alive across scene loads.
class TandrelCore : public engine::Component {
 public:
  static constexpr const char* REMOTE_CONFIG_FILE = "REMOTE_CONFIG_DATA";

  static inline engine::Ref<TandrelCore> Instance;

  // The snapshot existed when the configuration step began.
  bool isOldUser = false;
  bool isLogoAnimated = false;

  void Awake() override;
  void Start() override;

  void OnSDKLogoAnimationCompleted();
  void Initialize();
  void InitializeRemoteConfig(QuarnRemoteConfig& remoteConfig);
  void OnSDKInitialized();

 private:
  void OnRemoteConfigInitialized(services::RemoteConfigService& activated);
  void OnRemoteConfigInitializeFailed();
  // Finishes now if the logo is done, else right after it.
  void FinishAfterLogo();

  bool duplicate_ = false;
  bool finished_ = false;
};

}  // namespace Tandrel
