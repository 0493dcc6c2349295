#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/system.h"
#include "services/analytics/analytics_file.h"

namespace engine {
class World;
}

namespace services {

// A parameter's value as the event files write it: a whole number, a fraction or a text. A text is
// only looked at, so the caller keeps it alive for the call.
struct AnalyticsValue {
  enum class Kind : uint8_t { Integer, Fraction, Text };
  AnalyticsValue(int v) : kind(Kind::Integer), integer(v) {}
  AnalyticsValue(long long v) : kind(Kind::Integer), integer(v) {}
  AnalyticsValue(double v) : kind(Kind::Fraction), fraction(v) {}
  AnalyticsValue(std::string_view v) : kind(Kind::Text), text(v) {}
  AnalyticsValue(const char* v) : kind(Kind::Text), text(v) {}
  Kind kind;
  long long integer = 0;
  double fraction = 0;
  std::string_view text;
};

// Named values for an event, written without a heap block: {{"level", 10}, {"placement", "shop"}}.
struct AnalyticsField {
  std::string_view name;
  AnalyticsValue value;
};
using AnalyticsFields = std::span<const AnalyticsField>;
using TextPair = std::pair<std::string_view, std::string_view>;

// A named parameter of the event analytics service.
struct EventParameter {
  std::string name;
  std::variant<long long, double, std::string> value;
};

// The level analytics service: app events with a dictionary of parameters. It becomes initialised
// at the end of the frame it was started in: a caller that asks in that frame sees false, one in
// any later frame (the game scene's first, when the start-up starts it as it loads the scene) true.
class LevelAnalyticsService {
 public:
  LevelAnalyticsService() : file_("level") {}
  void Initialize();
  bool IsInitialized() const;
  bool started() const { return started_; }
  void AppEvent(const std::string& name, const nlohmann::ordered_json& parameters);
  void AppEvent(std::string_view name, AnalyticsFields parameters);
  AnalyticsFile& file() { return file_; }

 private:
  AnalyticsFile file_;
  bool started_ = false;
  int64_t readyFrame_ = 0;
};

// The event analytics service of the remote configuration vendor.
class EventAnalyticsService {
 public:
  EventAnalyticsService() : file_("event") {}
  void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters);
  void LogEvent(std::string_view name, AnalyticsFields parameters);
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

// The same record as views of the caller's texts, written without a heap block.
struct AdRevenueLine {
  std::string_view source;
  double revenue = 0;
  std::string_view currency = "USD";
  std::string_view network, adUnit, placement;
  std::span<const TextPair> callbackParameters;
};

// The attribution service. Tokens are the service's identifiers: they go to its file, never to the log.
class AttributionService {
 public:
  AttributionService() : file_("attribution") {}
  void TrackEvent(const AttributionEvent& event);
  void TrackEvent(std::string_view token, std::span<const TextPair> callbackParameters);
  void TrackAdRevenue(const AttributionAdRevenue& record);
  void TrackAdRevenue(const AdRevenueLine& record);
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
  void NewDesignEvent(std::string_view name, AnalyticsFields fields);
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
