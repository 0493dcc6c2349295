#pragma once
#include <cstdint>

#include "engine/input/input_system.h"
#include "engine/input/key_code.h"
#include "engine/input/scripted_input.h"
#include "engine/input/touch.h"
#include "engine/math/vec.h"

namespace engine {

// The current world's input, in the words game code uses. Without a world every query reads as
// "nothing pressed" and feeding is dropped.
class Input {
 public:
  static InputSystem* system();

  // touches
  static int touchCount();
  static Touch GetTouch(int index);

  // mouse (0 left, 1 right, 2 middle); the first finger counts as the left button
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // Screen pixels, origin bottom-left; z is 0.
  static Vec3 mousePosition();

  // keys
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();

  // feeding from the window (screen pixels, origin bottom-left)
  static void FeedMouseButton(int button, bool down, float x, float y);
  static void FeedMouseMove(float x, float y);
  static void FeedTouch(int64_t finger, TouchPhase phase, float x, float y);
  static void FeedKey(KeyCode key, bool down);
  static void FeedOsKey(int32_t osKey, bool down);

  // The scripted player of the current world (there must be one).
  static ScriptedInput& Scripted();
};

}  // namespace engine
