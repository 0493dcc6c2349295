#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/math/vec.h"

namespace engine {

struct TimeState;

// Touches and keys fed on given frames, through the same path as a person's: tests and the
// built-in player drive the game with it. A frame is the value of Time::frameCount while that
// frame runs; the "Now" forms start on the next frame to run. Points are screen pixels
// (origin bottom-left). `finger` tells simultaneous scripted fingers apart.
class ScriptedInput {
 public:
  explicit ScriptedInput(const TimeState& time) : time_(time) { pending_.reserve(64); }

  // single events
  void Press(int64_t frame, Vec2 point, int finger = 0);
  void MoveTo(int64_t frame, Vec2 point, int finger = 0);
  void Release(int64_t frame, Vec2 point, int finger = 0);
  void Cancel(int64_t frame, int finger = 0);
  void KeyDown(int64_t frame, KeyCode key);
  void KeyUp(int64_t frame, KeyCode key);

  // gestures
  // Down on `frame`, up `holdFrames` later at the same point.
  void TapAt(int64_t frame, Vec2 point, int holdFrames = 1, int finger = 0);
  // Down at `from` on `fromFrame`, a straight move reaching `to` after `frames` frames, up one frame later.
  void Drag(int64_t fromFrame, Vec2 from, Vec2 to, int frames, int finger = 0);
  void KeyPress(int64_t frame, KeyCode key, int holdFrames = 1);

  // the same, starting on the next frame
  int64_t nextFrame() const;
  void PressNow(Vec2 point, int finger = 0) { Press(nextFrame(), point, finger); }
  void MoveToNow(Vec2 point, int finger = 0) { MoveTo(nextFrame(), point, finger); }
  void ReleaseNow(Vec2 point, int finger = 0) { Release(nextFrame(), point, finger); }
  void TapNow(Vec2 point, int holdFrames = 1, int finger = 0) { TapAt(nextFrame(), point, holdFrames, finger); }
  void DragNow(Vec2 from, Vec2 to, int frames, int finger = 0) { Drag(nextFrame(), from, to, frames, finger); }
  void KeyPressNow(KeyCode key, int holdFrames = 1) { KeyPress(nextFrame(), key, holdFrames); }

  // True while events are still to come.
  bool busy() const { return !pending_.empty(); }
  // The last frame that has an event (0 when none): step past it to play everything.
  int64_t lastFrame() const { return pending_.empty() ? 0 : pending_.back().frame; }
  void Clear() { pending_.clear(); }

  // Moves the events due by `frame` (earlier ones too) to `out`, in order.
  void TakeDue(int64_t frame, std::vector<InputEvent>& out);

 private:
  void Schedule(int64_t frame, InputEvent event);
  void Touch(int64_t frame, TouchPhase phase, Vec2 point, int finger);

  const TimeState& time_;
  struct Due {
    int64_t frame;
    InputEvent event;
  };
  // By frame, and within a frame in the order scheduled; flat, so scripting a gesture takes no
  // heap block once a few have been played.
  std::vector<Due> pending_;
};

}  // namespace engine
