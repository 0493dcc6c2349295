#pragma once
// A world with a loopback backend behind the publisher's addresses, for the start-up and
// connectivity tests.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "sdk/NetworkConnection/TandrelNetworkConnection.h"
#include "sdk/RemoteConfig/QuarnRemoteConfig.h"
#include "services/backend/backend_server.h"
#include "services/http/http_client.h"
#include "services/remote_config/remote_config_service.h"
#include "services/service_test_util.h"

namespace sdk_test {

using TempDir = service_test::TempDir;

// A port that refuses connections: the device is offline.
inline std::string OfflineUrl() { return "http://127.0.0.1:1"; }

class BackendFixture {
 public:
  BackendFixture() {
    content.Write("RemoteConfig.json", R"({"interstitial_time": "30", "cross_promo_game_funnel": "2,0,1"})");
    backend.Start(content.path);
    Tandrel::QuarnRemoteConfig::Instance().Initialize(Tandrel::RemoteParameters{});
    Tandrel::TandrelNetworkConnection::Today = Tandrel::TandrelNetworkConnection::DateTime::max();
    Tandrel::TandrelNetworkConnection::HasInternet = false;
  }
  ~BackendFixture() {
    Tandrel::ActionManager::ClearActionManagerData();
    Tandrel::QuarnRemoteConfig::Instance().Initialize(Tandrel::RemoteParameters{});
  }

  // A world on the data folder; `online` routes the publisher's addresses to the backend.
  std::unique_ptr<engine::World> MakeWorld(bool online = true) {
    auto w = std::make_unique<engine::World>(engine::WorldConfig{.dataDir = data.path});
    services::HttpClient& http = services::HttpClient::Of(*w);
    http.UseBackendUrl(online ? backend.BaseUrl() : OfflineUrl());
    http.SetTimeoutSeconds(2);
    return w;
  }
  void GoOnline(engine::World& w) { services::HttpClient::Of(w).UseBackendUrl(backend.BaseUrl()); }
  void GoOffline(engine::World& w) { services::HttpClient::Of(w).UseBackendUrl(OfflineUrl()); }

  TempDir content;
  TempDir data;
  services::BackendServer backend;
};

}  // namespace sdk_test
