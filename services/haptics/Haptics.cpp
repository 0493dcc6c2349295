#include "services/haptics/Haptics.h"

#include <nlohmann/json.hpp>

#include "engine/diagnostics/trace.h"

namespace services {
namespace {
const char* NameOf(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::SoftImpact: return "SoftImpact";
    case HapticPreset::LightImpact: return "LightImpact";
    case HapticPreset::Selection: return "Selection";
  }
  return "Unknown";
}
}  // namespace

void Haptics::SetHapticsActive(bool active) { active_ = active; }

bool Haptics::HapticsActive() { return active_; }

bool Haptics::Play(HapticPreset preset) {
  const auto i = static_cast<size_t>(preset);
  // The cast turns a negative preset into a huge index, so one comparison rejects both ends. A
  // refused play is neither counted nor traced.
  if (!active_ || i >= played_.size()) return false;
  ++played_[i];
  if (engine::Trace::Enabled()) engine::Trace::Emit("haptic", {{"preset", NameOf(preset)}});
  return true;
}

int Haptics::PlayedCount(HapticPreset preset) {
  const auto i = static_cast<size_t>(preset);
  return i < played_.size() ? played_[i] : 0;
}

int Haptics::PlayedCount() { return played_[0] + played_[1] + played_[2]; }

void Haptics::Reset() {
  active_ = true;
  played_ = {};
}

}  // namespace services
