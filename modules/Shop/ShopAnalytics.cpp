/*
 * Passes one named event with its level to the trace when that is enabled, then to the analytics
 * sender, then to the observer if set.
 */
#include "modules/Shop/ShopAnalytics.h"

#include "engine/diagnostics/trace.h"
#include "sdk/Analytics/AnalyticsInit.h"

void ShopAnalytics::Send(const std::string& name, int level) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics_custom", {{"name", name}, {"level", level}});
  Tandrel::AnalyticsInit::Instance().CustomEvent(name, level);
  if (observer) observer(name, level);
}
