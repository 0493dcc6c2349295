#include "services/analytics/analytics_services.h"

#include "engine/core/world.h"

namespace services {

namespace {

nlohmann::ordered_json PairsToJson(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // A list, not an object: a name may repeat and the order is the sender's.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& [name, value] : pairs) out.push_back({name, value});
  return out;
}

}  // namespace

void LevelAnalyticsService::Initialize() {
  if (started_) return;
  started_ = true;
  readyAt_ = (engine::World::HasCurrent() ? engine::World::Current().time().unscaledTime : 0) + delaySeconds_;
}

bool LevelAnalyticsService::IsInitialized() const {
  return started_ && engine::World::HasCurrent() && engine::World::Current().time().unscaledTime >= readyAt_;
}

void LevelAnalyticsService::AppEvent(const std::string& name, const nlohmann::ordered_json& parameters) {
  file_.Append(name, {{"parameters", parameters}});
}

void EventAnalyticsService::LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const EventParameter& p : parameters) {
    nlohmann::ordered_json entry;
    entry["name"] = p.name;
    std::visit([&](const auto& v) { entry["value"] = v; }, p.value);
    list.push_back(std::move(entry));
  }
  file_.Append(name, {{"parameters", std::move(list)}});
}

void AttributionService::TrackEvent(const AttributionEvent& event) {
  file_.Append("event", {{"token", event.token}, {"callbackParameters", PairsToJson(event.callbackParameters)}});
}

void AttributionService::TrackAdRevenue(const AttributionAdRevenue& r) {
  file_.Append("ad_revenue", {{"source", r.source},
                              {"revenue", r.revenue},
                              {"currency", r.currency},
                              {"network", r.network},
                              {"adUnit", r.adUnit},
                              {"placement", r.placement},
                              {"callbackParameters", PairsToJson(r.callbackParameters)}});
}

void GameAnalyticsService::NewDesignEvent(const std::string& name, const nlohmann::ordered_json& fields) {
  file_.Append(name, {{"fields", fields}});
}

void GameAnalyticsService::RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> listener) {
  ++trackingRequests_;
  if (!engine::World::HasCurrent()) return;
  TrackingAuthorizationStatus answer = answer_;
  engine::World::Current().Post([listener = std::move(listener), answer] {
    if (listener) listener(answer);
  });
}

AnalyticsServices& AnalyticsServices::Of(engine::World& world) {
  if (auto* s = world.GetSystem<AnalyticsServices>()) return *s;
  return world.AddSystem<AnalyticsServices>();
}

AnalyticsServices& AnalyticsServices::Current() { return Of(engine::World::Current()); }

}  // namespace services
