#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/system.h"
#include "services/analytics/analytics_file.h"

namespace engine {
class World;
}

namespace services {

// A named parameter of the event analytics service.
struct EventParameter {
  std::string name;
  std::variant<long long, double, std::string> value;
};

// The level analytics service: app events with a dictionary of parameters. It becomes initialised
// a little after it is started; until then a caller that asks sees false.
class LevelAnalyticsService {
 public:
  LevelAnalyticsService() : file_("level") {}
  void Initialize();
  bool IsInitialized() const;
  bool started() const { return started_; }
  void SetInitializeDelaySeconds(double seconds) { delaySeconds_ = seconds; }
  void AppEvent(const std::string& name, const nlohmann::ordered_json& parameters);
  AnalyticsFile& file() { return file_; }

 private:
  AnalyticsFile file_;
  bool started_ = false;
  double readyAt_ = 0;
  double delaySeconds_ = 0.25;
};

// The event analytics service of the remote configuration vendor.
class EventAnalyticsService {
 public:
  EventAnalyticsService() : file_("event") {}
  void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters);
  AnalyticsFile& file() { return file_; }

 private:
  AnalyticsFile file_;
};

// An attribution event: a token and text callback parameters (a name may repeat).
struct AttributionEvent {
  std::string token;
  std::vector<std::pair<std::string, std::string>> callbackParameters;
  void AddCallbackParameter(std::string name, std::string value) {
    callbackParameters.emplace_back(std::move(name), std::move(value));
  }
};

struct AttributionAdRevenue {
  std::string source;
  double revenue = 0;
  std::string currency = "USD";
  std::string network;
  std::string adUnit;
  std::string placement;
  std::vector<std::pair<std::string, std::string>> callbackParameters;
};

// The attribution service. Tokens are the service's identifiers: they go to its file, never to the log.
class AttributionService {
 public:
  AttributionService() : file_("attribution") {}
  void TrackEvent(const AttributionEvent& event);
  void TrackAdRevenue(const AttributionAdRevenue& record);
  AnalyticsFile& file() { return file_; }

 private:
  AnalyticsFile file_;
};

enum class TrackingAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The game analytics service: design events with custom fields, and the tracking authorisation
// request of the operating system.
class GameAnalyticsService {
 public:
  GameAnalyticsService() : file_("game") {}
  void Initialize() { initialized_ = true; }
  bool initialized() const { return initialized_; }
  void NewDesignEvent(const std::string& name, const nlohmann::ordered_json& fields);
  // The answer comes on the main thread a frame later; the simulated system answers `answer`.
  void RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> listener);
  void SetTrackingAnswer(TrackingAuthorizationStatus answer) { answer_ = answer; }
  int trackingRequests() const { return trackingRequests_; }
  AnalyticsFile& file() { return file_; }

 private:
  AnalyticsFile file_;
  bool initialized_ = false;
  int trackingRequests_ = 0;
  TrackingAuthorizationStatus answer_ = TrackingAuthorizationStatus::Authorized;
};

// The push messaging service: a registration token and incoming messages, both as notices.
class PushMessagingService {
 public:
  std::function<void(const std::string& token)> onTokenReceived;
  std::function<void(const std::string& from)> onMessageReceived;
  // Simulated arrivals (tests, tools).
  void DeliverToken(const std::string& token) {
    if (onTokenReceived) onTokenReceived(token);
  }
  void DeliverMessage(const std::string& from) {
    if (onMessageReceived) onMessageReceived(from);
  }
};

// The analytics-side services of one world.
class AnalyticsServices : public engine::System {
 public:
  static AnalyticsServices& Of(engine::World& world);
  static AnalyticsServices& Current();

  LevelAnalyticsService level;
  EventAnalyticsService event;
  AttributionService attribution;
  GameAnalyticsService game;
  PushMessagingService push;
};

}  // namespace services
