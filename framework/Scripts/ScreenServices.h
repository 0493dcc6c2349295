#pragma once
#include <functional>
#include <string>

// What the screen asks of the publishing layer (remote values, analytics, haptics). That layer
// plugs itself in at start-up; until then the built-in defaults answer and events are only traced.
struct ScreenServices {
  enum class HapticPreset { SoftImpact, LightImpact, Selection };

  // The remote "rewarded_active" flag.
  static inline std::function<bool()> rewardedActive;
  // An analytics custom event with the level number and no parameters.
  static inline std::function<void(const std::string& name, int level)> customEvent;
  static inline std::function<void(HapticPreset)> haptic;

  static constexpr bool kRewardedActiveDefault = false;

  static bool RewardedActive();
  static void CustomEvent(const std::string& name, int level);
  static void Haptic(HapticPreset preset);
};
