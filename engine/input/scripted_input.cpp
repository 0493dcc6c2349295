/*
 * Turns scripted gestures into single input events, each tied to a frame, and hands them out when
 * that frame comes. Taps, drags and key presses break down into single events that all pass
 * through Schedule, which keeps one list sorted by frame. TakeDue then only has to cut the front
 * off that list.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <string>

#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

int64_t ScriptedInput::nextFrame() const { return time_.frameCount + 1; }

void ScriptedInput::Schedule(int64_t frame, InputEvent event) {
  if (frame < nextFrame()) {
    LogWarning("Scripted input for frame " + std::to_string(frame) + " comes late; it is played on frame " +
               std::to_string(nextFrame()));
    frame = nextFrame();
  }
  // upper_bound finds the place after the events of the same frame, so a press scheduled before
  // its release stays before it. With frames 5, 7, 7, 9 waiting, a new 7 goes just before the 9.
  auto after = std::upper_bound(pending_.begin(), pending_.end(), frame,
                                [](int64_t f, const Due& d) { return f < d.frame; });
  pending_.insert(after, Due{frame, event});
}

void ScriptedInput::Touch(int64_t frame, TouchPhase phase, Vec2 point, int finger) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.source = PointerSource::Script;
  e.id = finger;
  e.phase = phase;
  e.position = point;
  Schedule(frame, e);
}

void ScriptedInput::Press(int64_t frame, Vec2 point, int finger) { Touch(frame, TouchPhase::Began, point, finger); }
void ScriptedInput::MoveTo(int64_t frame, Vec2 point, int finger) { Touch(frame, TouchPhase::Moved, point, finger); }
void ScriptedInput::Release(int64_t frame, Vec2 point, int finger) { Touch(frame, TouchPhase::Ended, point, finger); }
void ScriptedInput::Cancel(int64_t frame, int finger) { Touch(frame, TouchPhase::Canceled, {}, finger); }

void ScriptedInput::KeyDown(int64_t frame, KeyCode key) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = key;
  e.down = true;
  Schedule(frame, e);
}

void ScriptedInput::KeyUp(int64_t frame, KeyCode key) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = key;
  e.down = false;
  Schedule(frame, e);
}

void ScriptedInput::TapAt(int64_t frame, Vec2 point, int holdFrames, int finger) {
  Press(frame, point, finger);
  // At least one frame lies between the two, unless both are late: then Schedule moves both to the
  // next frame, still press first.
  Release(frame + std::max(holdFrames, 1), point, finger);
}

void ScriptedInput::Drag(int64_t fromFrame, Vec2 from, Vec2 to, int frames, int finger) {
  frames = std::max(frames, 1);
  Press(fromFrame, from, finger);
  // With fromFrame 10 and frames 4, the press is on 10, the moves on 11 to 14 at 1/4, 2/4, 3/4 and
  // 4/4 of the way, and the release on 15.
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    MoveTo(fromFrame + i, from + (to - from) * t, finger);
  }
  Release(fromFrame + frames + 1, to, finger);
}

void ScriptedInput::KeyPress(int64_t frame, KeyCode key, int holdFrames) {
  KeyDown(frame, key);
  KeyUp(frame + std::max(holdFrames, 1), key);
}

void ScriptedInput::TakeDue(int64_t frame, std::vector<InputEvent>& out) {
  // Events of skipped frames go out too. The list is sorted, so the first later event ends the
  // search.
  size_t due = 0;
  while (due < pending_.size() && pending_[due].frame <= frame) out.push_back(pending_[due++].event);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

}  // namespace engine
