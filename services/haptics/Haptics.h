#pragma once
#include <array>
#include <cstddef>

namespace services {

enum class HapticPreset { SoftImpact = 0, LightImpact = 1, Selection = 2 };

// The device's haptics stand-in: a global switch and the presets it plays. The desktop has no
// motor, so a played preset is only counted (and traced), which is what tests observe.
class Haptics {
 public:
  Haptics() = delete;

  static void SetHapticsActive(bool active);
  static bool HapticsActive();
  // Plays the preset when the switch is on; true when it played.
  static bool Play(HapticPreset preset);

  static int PlayedCount(HapticPreset preset);
  static int PlayedCount();
  // Back to a fresh device: switch on, nothing played.
  static void Reset();

 private:
  static inline bool active_ = true;
  static inline std::array<int, 3> played_{};
};

}  // namespace services
