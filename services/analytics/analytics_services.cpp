/*
 * Turns the services' calls into event lines, each service writing to its own AnalyticsFile.
 * Events come in two forms: one builds a JSON value and hands it to Append, the other streams the
 * caller's views into the line that Begin returns and has to finish with Commit. Both forms of an
 * event use the same member names, so a change to one needs the same change in the other. The set
 * of services belongs to a world and is created when it is first asked for.
 */
#include "services/analytics/analytics_services.h"

#include "engine/core/world.h"

namespace services {

namespace {

nlohmann::ordered_json PairsToJson(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // A list, not an object: a name may repeat and the order is the sender's.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  // As out is an array, each pair is added as an array of two texts, ["k","v"], which is also what
  // WritePairs writes.
  for (const auto& [name, value] : pairs) out.push_back({name, value});
  return out;
}

// Writes at the line's present position, so inside an object the caller writes the Key first.
void Write(JsonLine& line, const AnalyticsValue& value) {
  switch (value.kind) {
    case AnalyticsValue::Kind::Integer: line.Int(value.integer); break;
    case AnalyticsValue::Kind::Fraction: line.Double(value.fraction); break;
    case AnalyticsValue::Kind::Text: line.Text(value.text); break;
  }
}

// {"name":value,...}: a later field of the same name takes the place of the first, as in an object.
void WriteObject(JsonLine& line, AnalyticsFields fields) {
  line.BeginObject();
  // For a=1, b=2, a=3 the first pass finds the last a and writes 3, the second writes b, and the
  // third is skipped as repeated: {"a":3,"b":2}. The nested scans need no lookup table, which
  // suits short field lists and keeps the heap out of it.
  for (size_t i = 0; i < fields.size(); ++i) {
    bool repeated = false;
    for (size_t k = 0; k < i && !repeated; ++k) repeated = fields[k].name == fields[i].name;
    if (repeated) continue;
    size_t last = i;
    for (size_t k = i + 1; k < fields.size(); ++k)
      if (fields[k].name == fields[i].name) last = k;
    Write(line.Key(fields[i].name), fields[last].value);
  }
  line.EndObject();
}

void WritePairs(JsonLine& line, std::span<const TextPair> pairs) {
  line.BeginArray();
  for (const auto& [name, value] : pairs) line.BeginArray().Text(name).Text(value).EndArray();
  line.EndArray();
}

}  // namespace

void LevelAnalyticsService::Initialize() {
  // A repeated call keeps the first ready frame instead of pushing it back.
  if (started_) return;
  started_ = true;
  // Started in frame 7, the service is ready from frame 8; started without a world, from frame 1.
  readyFrame_ = (engine::World::HasCurrent() ? engine::World::Current().time().frameCount : 0) + 1;
}

bool LevelAnalyticsService::IsInitialized() const {
  return started_ && engine::World::HasCurrent() && engine::World::Current().time().frameCount >= readyFrame_;
}

void LevelAnalyticsService::AppEvent(const std::string& name, const nlohmann::ordered_json& parameters) {
  file_.Append(name, {{"parameters", parameters}});
}

void LevelAnalyticsService::AppEvent(std::string_view name, AnalyticsFields parameters) {
  // WriteObject closes only the "parameters" object; the event's own object stays open until
  // Commit.
  WriteObject(file_.Begin(name).Key("parameters"), parameters);
  file_.Commit();
}

// Parameters go out as a list of name and value objects, so unlike in WriteObject a repeated name
// keeps all its entries.
void EventAnalyticsService::LogEvent(std::string_view name, AnalyticsFields parameters) {
  JsonLine& line = file_.Begin(name).Key("parameters").BeginArray();
  for (const AnalyticsField& p : parameters) {
    line.BeginObject().Key("name").Text(p.name).Key("value");
    Write(line, p.value);
    line.EndObject();
  }
  line.EndArray();
  file_.Commit();
}

void EventAnalyticsService::LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
  // Starting from an explicit array makes an event without parameters write [] rather than null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const EventParameter& p : parameters) {
    nlohmann::ordered_json entry;
    entry["name"] = p.name;
    // The alternative held by the variant decides the JSON type: whole number, fraction or text.
    std::visit([&](const auto& v) { entry["value"] = v; }, p.value);
    list.push_back(std::move(entry));
  }
  file_.Append(name, {{"parameters", std::move(list)}});
}

void AttributionService::TrackEvent(const AttributionEvent& event) {
  file_.Append("event", {{"token", event.token}, {"callbackParameters", PairsToJson(event.callbackParameters)}});
}

void AttributionService::TrackEvent(std::string_view token, std::span<const TextPair> callbackParameters) {
  WritePairs(file_.Begin("event").Key("token").Text(token).Key("callbackParameters"), callbackParameters);
  file_.Commit();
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

// The members follow the order of the overload that takes an AttributionAdRevenue, so lines from
// both look alike.
void AttributionService::TrackAdRevenue(const AdRevenueLine& r) {
  JsonLine& line = file_.Begin("ad_revenue");
  line.Key("source").Text(r.source).Key("revenue").Double(r.revenue).Key("currency").Text(r.currency);
  line.Key("network").Text(r.network).Key("adUnit").Text(r.adUnit).Key("placement").Text(r.placement);
  WritePairs(line.Key("callbackParameters"), r.callbackParameters);
  file_.Commit();
}

void GameAnalyticsService::NewDesignEvent(std::string_view name, AnalyticsFields fields) {
  WriteObject(file_.Begin(name).Key("fields"), fields);
  file_.Commit();
}

void GameAnalyticsService::RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> listener) {
  // Counted before the world is checked: without a current world the request still counts, but its
  // listener is dropped uncalled.
  ++trackingRequests_;
  if (!engine::World::HasCurrent()) return;
  // The answer is fixed at the time of the request; a later SetTrackingAnswer does not alter one
  // already posted. The posted job holds no pointer to this service.
  TrackingAuthorizationStatus answer = answer_;
  engine::World::Current().Post([listener = std::move(listener), answer] {
    if (listener) listener(answer);
  });
}

AnalyticsServices& AnalyticsServices::Of(engine::World& world) {
  if (auto* s = world.GetSystem<AnalyticsServices>()) return *s;
  return world.AddSystem<AnalyticsServices>();
}

// HasCurrent is not asked here, so callers need a current world.
AnalyticsServices& AnalyticsServices::Current() { return Of(engine::World::Current()); }

}  // namespace services
