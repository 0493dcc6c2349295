#pragma once
#include <cstdint>

#include "engine/input/key_code.h"
#include "engine/input/touch.h"
#include "engine/math/vec.h"

namespace engine {

// Where a pointer comes from: the OS mouse, an OS touch, or the scripted player.
enum class PointerSource : uint8_t { Mouse, Os, Script };

// One raw event waiting to be applied at the start of a frame.
struct InputEvent {
  enum class Kind : uint8_t { MouseButton, MouseMove, Touch, Key, CancelAll };
  Kind kind = Kind::MouseMove;
  PointerSource source = PointerSource::Mouse;
  // finger key for touches (the OS's or the script's finger number), button for the mouse
  int64_t id = 0;
  KeyCode key = KeyCode::None;
  bool down = false;
  TouchPhase phase = TouchPhase::Moved;
  Vec2 position;
};

}  // namespace engine
