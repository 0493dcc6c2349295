#pragma once
#include <cstdint>
#include <string>

namespace Tandrel {

// The sign flips on every press.
enum class ToggleState : int32_t { Active = 1, Inactive = -1 };

// The look of a switch in one state.
struct ToggleData {
  ToggleState state = ToggleState::Active;
  std::string toggleBG;
  std::string toggleHandle;
  // the handle's anchored X
  float handlePositionX = 0;
};

}  // namespace Tandrel
