#include "modules/Shop/ShopAnalytics.h"

#include "engine/diagnostics/trace.h"

void ShopAnalytics::Send(const std::string& name, int level) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics_custom", {{"name", name}, {"level", level}});
  if (observer) observer(name, level);
}
