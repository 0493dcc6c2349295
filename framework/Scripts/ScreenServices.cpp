/*
 * Forwards each request to its plugged-in function, checking the slot first because calling an
 * empty std::function throws; with tracing on, events are recorded before they are forwarded.
 */
#include "framework/Scripts/ScreenServices.h"

#include <nlohmann/json.hpp>

#include "engine/diagnostics/trace.h"

bool ScreenServices::RewardedActive() { return rewardedActive ? rewardedActive() : kRewardedActiveDefault; }

void ScreenServices::CustomEvent(const std::string& name, int level) {
  if (engine::Trace::Enabled()) engine::Trace::Emit("analytics_custom", {{"name", name}, {"level", level}});
  if (customEvent) customEvent(name, level);
}

void ScreenServices::Haptic(HapticPreset preset) {
  if (haptic) haptic(preset);
}
