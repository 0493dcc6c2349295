#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ads/Scripts/AdvertisementManager.h"
#include "ads/Scripts/AdvertisementSystemSettings.h"
#include "ads/Scripts/BannerCanvas.h"
#include "ads/Scripts/MediationManager.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "game/Scripts/GameAssets.h"
#include "game/Scripts/Speed/TimeScaleController.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"
#include "services/ads/ad_network.h"

namespace adstest {

// The network's timings made exact: init 0.5 s, every load 0.5 s, an interstitial of 5 s, a
// rewarded ad of 10 s with its reward at 8 s.
inline services::AdNetworkSettings ExactNetwork() {
  services::AdNetworkSettings s;
  s.initLatency = 0.5f;
  s.loadLatencyMin = s.loadLatencyMax = 0.5f;
  s.interstitialLength = 5;
  s.rewardedLength = 10;
  s.rewardedWatchTime = 8;
  return s;
}

// Remote values as a fetch would have left them, for the worlds made while this lives.
class FetchedValues {
 public:
  explicit FetchedValues(std::vector<Tandrel::RemoteKey> values) {
    Tandrel::RemoteParameters fetched;
    fetched.remoteParams = std::move(values);
    Tandrel::QuarnRemoteConfig::Instance().Initialize(fetched);
  }
  ~FetchedValues() { Tandrel::QuarnRemoteConfig::Instance().Initialize(Tandrel::RemoteParameters{}); }
  FetchedValues(const FetchedValues&) = delete;
  FetchedValues& operator=(const FetchedValues&) = delete;
};

// A world with the game's resources and the ad survivors of the game scene: the time-scale
// controller, the banner canvas, the mediation adapter and the facade. The hub is emptied around it.
class AdsWorld {
 public:
  explicit AdsWorld(services::AdNetworkSettings network = ExactNetwork(), engine::WorldConfig config = {}) {
    Tandrel::ActionManager::ClearActionManagerData();
    world = std::make_unique<engine::World>(config);
    Tandrel::RegisterFrameworkAssets(world->assetTypes());
    RegisterGameAssets(world->assetTypes());
    Tandrel::RegisterAdvertisementAssets(world->assetTypes());
    services::AdNetwork::Of(*world).Configure(network);
  }
  ~AdsWorld() {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }

  // What the game scene places; `settingsPath` empty keeps the facade's own.
  void BuildScene(const std::string& settingsPath = "") {
    world->SuspendAwake();
    world->CreateGameObject("TimeScaleController").AddComponent<TimeScaleController>();
    engine::GameObject& bannerObject = world->CreateGameObject("BannerCanvas");
    bannerObject.AddComponent<engine::RectTransform>();
    bannerObject.AddComponent<engine::Canvas>();
    auto& banner = bannerObject.AddComponent<Tandrel::BannerCanvas>();
    engine::RectTransform& band = engine::CreateUiObject("Banner Area", &bannerObject.transform());
    band.SetAnchors({0, 0}, {1, 0});
    band.SetSizeDelta({0, 100});
    banner.bannerArea = &band;
    world->CreateGameObject("MediationManager").AddComponent<Tandrel::MediationManager>();
    auto& facade = world->CreateGameObject("AdvertisementManager").AddComponent<Tandrel::AdvertisementManager>();
    if (!settingsPath.empty()) facade.settingsPath = settingsPath;
    world->ResumeAwake();
  }

  // Builds the scene and steps until the service is up and both full-screen units hold an ad.
  void StartAndLoad() {
    BuildScene();
    Seconds(6);
  }

  void Seconds(float seconds) { world->StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }
  services::AdNetwork& network() { return services::AdNetwork::Of(*world); }
  Tandrel::AdvertisementManager* facade() { return Tandrel::AdvertisementManager::Instance(); }
  Tandrel::MediationManager* mediation() { return Tandrel::MediationManager::Instance(); }
  float timeScale() const { return world->time().timeScale; }

  std::unique_ptr<engine::World> world;
};

}  // namespace adstest
