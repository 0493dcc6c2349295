#pragma once

namespace content {

// Layers of the game's objects; which of them meet is level data.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kChibiLayer = 8;
inline constexpr int kChibiTriggerLayer = 9;
inline constexpr int kFloorLayer = 10;
// What is drawn over the interface by the camera of overlays (the win confetti, coins landing on
// the money counter).
inline constexpr int kOverlayLayer = 29;

}  // namespace content
