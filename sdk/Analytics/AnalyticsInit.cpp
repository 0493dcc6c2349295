/*
 * Sends one call on to four analytics services in the shape each one takes: JSON-like fields for
 * the level and game services, a typed list for the event service, text callback parameters for
 * the attribution service. Level, custom and app-open events pass the same Ready() check first,
 * and an event that fails it is not queued for later. CustomEvent has a long path and a short one;
 * the short one, LevelOnlyEvent, has to keep sending what the long one would send for a level
 * alone.
 */
#include "sdk/Analytics/AnalyticsInit.h"

#include <charconv>

#include "engine/platform/log.h"
#include "sdk/RemoteConfig/RemoteManager.h"
#include "services/analytics/analytics_services.h"

namespace Tandrel {

// The static's initialiser runs once, so the services are started before the first caller gets the
// reference. The object is never deleted and stays usable during shutdown. Initialize must not
// call Instance(), as that would re-enter the unfinished initialisation.
AnalyticsInit& AnalyticsInit::Instance() {
  static AnalyticsInit* instance = [] {
    auto* created = new AnalyticsInit();
    created->Initialize();
    return created;
  }();
  return *instance;
}

void AnalyticsInit::Initialize() {
  services::AnalyticsServices& s = services::AnalyticsServices::Current();
  s.level.Initialize();
  s.game.Initialize();
}

// Only the level service is asked; its answer decides for the other three as well.
bool AnalyticsInit::Ready() const { return services::AnalyticsServices::Current().level.IsInitialized(); }

void AnalyticsInit::StartLevelEvent(int level) { LevelEvent("level_started", level); }
void AnalyticsInit::CompletedLevelEvent(int level) { LevelEvent("level_completed", level); }
void AnalyticsInit::FailedLevelEvent(int level) { LevelEvent("level_failed", level); }

void AnalyticsInit::LevelEvent(const std::string& name, int level) {
  if (!Ready()) return;
  services::AnalyticsServices& s = services::AnalyticsServices::Current();
  s.level.AppEvent(name, {{"level", level}});
  s.event.LogEvent(name, {{"level", static_cast<long long>(level)}});
  services::AttributionEvent attribution{name, {}};
  attribution.AddCallbackParameter("level", std::to_string(level));
  s.attribution.TrackEvent(attribution);
  s.game.NewDesignEvent(name, {{"level", level}});
}

namespace {

// A string is taken as it is, because dump() would put it in quotes; other values become their
// JSON text, so true gives "true" and 3 gives "3".
std::string TextOf(const nlohmann::ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

void AnalyticsInit::CustomEvent(const std::string& customEventType, int level,
                                std::optional<AnalyticsParameters> parameters) {
  if (!Ready()) return;
  if (!parameters || !parameters->is_object() || parameters->empty()) {
    LevelOnlyEvent(customEventType, level);
    return;
  }
  services::AnalyticsServices& s = services::AnalyticsServices::Current();
  AnalyticsParameters p = parameters && parameters->is_object() ? std::move(*parameters) : AnalyticsParameters::object();
  // Overwrites a "level" the caller passed, or adds one at the end. The loop below meets it again:
  // level 7 with {"source": "x"} gives the list level=7, source="x", level="7".
  p["level"] = level;
  s.level.AppEvent(customEventType, p);
  services::AttributionEvent attribution{customEventType, {}};
  attribution.AddCallbackParameter("level", std::to_string(level));
  std::vector<services::EventParameter> list{{"level", static_cast<long long>(level)}};
  for (const auto& item : p.items()) {
    std::string text = TextOf(item.value());
    list.push_back({item.key(), text});
    attribution.AddCallbackParameter(item.key(), text);
  }
  s.event.LogEvent(customEventType, list);
  s.attribution.TrackEvent(attribution);
  s.game.NewDesignEvent(customEventType, p);
}

// The same four lines as an event whose only parameter is the level, written from kept buffers.
void AnalyticsInit::LevelOnlyEvent(std::string_view name, int level) {
  services::AnalyticsServices& s = services::AnalyticsServices::Current();
  // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
  // of room. levelText points into this buffer and is valid only until the method returns.
  char digits[16];
  const std::string_view levelText(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, level).ptr - digits));
  const services::AnalyticsField parameters[] = {{"level", level}};
  s.level.AppEvent(name, parameters);
  // The level comes first as a number, then again as text among the event's parameters.
  const services::AnalyticsField list[] = {{"level", level}, {"level", levelText}};
  s.event.LogEvent(name, list);
  const services::TextPair callbacks[] = {{"level", levelText}, {"level", levelText}};
  s.attribution.TrackEvent(name, callbacks);
  s.game.NewDesignEvent(name, parameters);
}

void AnalyticsInit::AppOpenEvent() {
  if (!Ready()) return;
  // The attribution service knows this event by the token, not by a name; without a token none of
  // the four services gets the event.
  const std::string& token = RemoteManager::Instance().AppOpenToken();
  if (token.empty()) {
    engine::LogError("app open token empty!");
    return;
  }
  services::AnalyticsServices& s = services::AnalyticsServices::Current();
  s.attribution.TrackEvent({token, {}});
  s.event.LogEvent("app_open", {{"app_open", std::string()}});
  AnalyticsParameters fields{{"app_open", ""}};
  s.game.NewDesignEvent("app_open", fields);
  s.level.AppEvent("app_open", fields);
}

}  // namespace Tandrel
