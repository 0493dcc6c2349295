#pragma once
#include <cstdint>

// Where a trap is in its life on the field.
enum class ObstacleState : int32_t {
  Located = 0,              // resting on its cell
  Dragging = 1,             // held by the player
  WaitingForPurchased = 2,  // no behaviour attached
};
