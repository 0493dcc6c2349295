#pragma once
#include <cstdint>

#include "engine/math/vec.h"

namespace engine {

// The values match what the window reports (0 began ... 4 cancelled).
enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

// One finger on the screen this frame. Positions are screen pixels, origin bottom-left, y up.
struct Touch {
  // Small and stable while the finger stays down: the lowest number free when it touched.
  int fingerId = -1;
  Vec2 position;
  // Movement since the previous frame.
  Vec2 deltaPosition;
  // Where the finger came down.
  Vec2 startPosition;
  TouchPhase phase = TouchPhase::Canceled;
};

}  // namespace engine
