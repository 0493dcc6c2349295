#include "sdk/Startup/TandrelCore.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "sdk/Analytics/AnalyticsInit.h"
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"
#include "sdk/RemoteConfig/RemoteConfigInitializer.h"
#include "sdk/Startup/SDKActions.h"
#include "sdk/Startup/TandrelSDKUtils.h"
#include "services/analytics/analytics_services.h"
#include "services/remote_config/remote_config_service.h"

namespace Tandrel {

void TandrelCore::Awake() {
  TandrelCore* live = Instance.Get();
  if (live && live != this) {
    // A later copy: the first one keeps running.
    duplicate_ = true;
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  SDKActions::OnSDKLogoAnimationCompleted.Add(this, &TandrelCore::OnSDKLogoAnimationCompleted);
  engine::DontDestroyOnLoad(gameObject());
}

void TandrelCore::Start() {
  if (duplicate_) return;
  engine::Ref<TandrelCore> self(this);
  TandrelNetworkConnection::CheckInternetConnection([self](bool hasConnection) {
    TandrelCore* core = self.Get();
    if (!core) return;
    if (hasConnection) {
      core->Initialize();
      return;
    }
    SDKActions::OnSDKNetworkConnectionSuccess.Add(core, &TandrelCore::Initialize);
    SDKActions::OnSDKNetworkConnectionFailed.Invoke();
  });
}

void TandrelCore::OnSDKLogoAnimationCompleted() { isLogoAnimated = true; }

void TandrelCore::Initialize() {
  isOldUser = TandrelSDKUtils::IsFileExists(REMOTE_CONFIG_FILE);
  QuarnRemoteConfig& remoteConfig = QuarnRemoteConfig::Instance();
  // The last successful run's values hold from here on, even if the service fails below.
  if (isOldUser) remoteConfig.Initialize(TandrelSDKUtils::ReadFile(REMOTE_CONFIG_FILE));
  InitializeRemoteConfig(remoteConfig);
}

void TandrelCore::InitializeRemoteConfig(QuarnRemoteConfig&) {
  RemoteConfigInitializer& initializer = RemoteConfigInitializer::Instance();
  initializer.OnRemoteConfigInitialized.Add(this, &TandrelCore::OnRemoteConfigInitialized);
  initializer.OnRemoteConfigInitializeFailed.Add(this, &TandrelCore::OnRemoteConfigInitializeFailed);
  initializer.InitializeRemoteConfig();
}

void TandrelCore::OnRemoteConfigInitialized(services::RemoteConfigService& activated) {
  RemoteParameters record;
  for (const std::string& key : activated.Keys()) record.remoteParams.push_back({key, activated.StringValue(key)});
  QuarnRemoteConfig::Instance().Initialize(record);
  // An empty result keeps the last run's file for the next launch.
  if (!record.remoteParams.empty()) TandrelSDKUtils::SaveFile(REMOTE_CONFIG_FILE, record.ToJson());
  if (engine::Trace::Enabled())
    engine::Trace::Emit("remote_config", {{"source", "fetched"}, {"keys", record.remoteParams.size()}});
  FinishAfterLogo();
}

void TandrelCore::OnRemoteConfigInitializeFailed() {
  if (engine::Trace::Enabled()) {
    size_t keys = QuarnRemoteConfig::Instance().variables().size();
    engine::Trace::Emit("remote_config", {{"source", keys > 0 ? "snapshot" : "defaults"}, {"keys", keys}});
  }
  FinishAfterLogo();
}

void TandrelCore::FinishAfterLogo() {
  if (isLogoAnimated) {
    OnSDKInitialized();
    return;
  }
  SDKActions::OnSDKLogoAnimationCompleted.Add(this, &TandrelCore::OnSDKInitialized);
}

void TandrelCore::OnSDKInitialized() {
  if (finished_) return;
  finished_ = true;
  // The sender starts its services on first use; a process that made several worlds (tests, tools)
  // starts those of this one too.
  AnalyticsInit::Instance().Initialize();
  // The answer is not waited for and changes nothing.
  services::AnalyticsServices::Current().game.RequestTrackingAuthorization([](services::TrackingAuthorizationStatus) {});
  engine::World::Current().LoadScene(1);
}

}  // namespace Tandrel
