/*
 * Turns raw events queued at any point of a frame into state that is settled once, at the frame's
 * start. The feed calls only append to a queue. BeginFrame ages the old state, gathers deferred,
 * fed and scripted events into one batch, applies what may change this frame and defers the rest.
 * Finish then derives the touch list, the buttons and the mouse position from the fingers and the
 * physical mouse. The queries read that result, so their answers hold until the next BeginFrame.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// Checked before clamping, because std::clamp passes NaN through and it would end up in the stored
// positions.
bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Active(TouchPhase p) { return p != TouchPhase::Ended && p != TouchPhase::Canceled; }

}  // namespace

InputSystem::InputSystem(World& world) : world_(world), scripted_(world.time()) {}

InputSystem* InputSystem::Of(World& world) { return world.GetSystem<InputSystem>(); }

// ---- reading ----

Touch InputSystem::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) return {};
  return touches_[static_cast<size_t>(index)];
}

const Touch* InputSystem::FindTouch(int fingerId) const {
  // The result points into the list that Finish rebuilds, so it must not be kept past the frame.
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool InputSystem::GetMouseButton(int b) const { return b >= 0 && b < kButtons && buttonHeld_[static_cast<size_t>(b)]; }
bool InputSystem::GetMouseButtonDown(int b) const {
  return b >= 0 && b < kButtons && buttonHeld_[static_cast<size_t>(b)] && !buttonPrevious_[static_cast<size_t>(b)];
}
bool InputSystem::GetMouseButtonUp(int b) const {
  return b >= 0 && b < kButtons && !buttonHeld_[static_cast<size_t>(b)] && buttonPrevious_[static_cast<size_t>(b)];
}

bool InputSystem::GetKey(KeyCode k) const {
  auto i = static_cast<size_t>(k);
  // A negative code turns into a huge index in the cast, so the one upper bound rejects it too.
  return k != KeyCode::None && i < keysHeld_.size() && keysHeld_[i];
}
bool InputSystem::GetKeyDown(KeyCode k) const {
  auto i = static_cast<size_t>(k);
  return k != KeyCode::None && i < keysHeld_.size() && keysHeld_[i] && !keysPrevious_[i];
}
bool InputSystem::GetKeyUp(KeyCode k) const {
  auto i = static_cast<size_t>(k);
  return k != KeyCode::None && i < keysHeld_.size() && !keysHeld_[i] && keysPrevious_[i];
}

// ---- feeding ----

void InputSystem::FeedMouseButton(int button, bool down, float x, float y) {
  // ApplyMouseButton indexes its array with this number unchecked and relies on this test.
  if (button < 0 || button >= kButtons) return;
  InputEvent e;
  e.kind = InputEvent::Kind::MouseButton;
  e.source = PointerSource::Mouse;
  e.id = button;
  e.down = down;
  e.position = {x, y};
  fed_.push_back(e);
}

void InputSystem::FeedMouseMove(float x, float y) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMove;
  e.source = PointerSource::Mouse;
  e.position = {x, y};
  fed_.push_back(e);
}

void InputSystem::FeedTouch(int64_t finger, TouchPhase phase, float x, float y) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.source = PointerSource::Os;
  e.id = finger;
  e.phase = phase;
  e.position = {x, y};
  fed_.push_back(e);
}

void InputSystem::FeedKey(KeyCode key, bool down) {
  if (key == KeyCode::None || key >= KeyCode::Count) return;
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = key;
  e.down = down;
  fed_.push_back(e);
}

void InputSystem::CancelAll() {
  InputEvent e;
  e.kind = InputEvent::Kind::CancelAll;
  fed_.push_back(e);
}

// ---- the latch ----

InputSystem::Identity InputSystem::IdentityOf(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::MouseButton:
    // All buttons share this identity too, so a left and a right press in one batch land on
    // successive frames.
    case InputEvent::Kind::MouseMove:
      // The mouse is one pointer: its moves keep their place after its button changes.
      return {0, 0, 0};
    case InputEvent::Kind::Touch:
      // The source is part of the identity, so OS finger 0 and scripted finger 0 don't hold each
      // other up.
      return {1, static_cast<uint8_t>(e.source), e.id};
    case InputEvent::Kind::Key:
      return {2, 0, static_cast<int64_t>(e.key)};
    case InputEvent::Kind::CancelAll:
      break;
  }
  return {3, 0, 0};
}

void InputSystem::BeginFrame() {
  bool focused = world_.applicationFocused();
  // Only the change to unfocused queues a cancel. It goes behind the events already fed, and
  // scripted events due this frame come after it and so wait.
  if (!focused && wasFocused_) CancelAll();
  wasFocused_ = focused;

  // Has to run before any event is applied: it saves the held keys and buttons that "down" and
  // "up" are measured against.
  Age();
  batch_.clear();
  // Deferred events go in first, being older than the fed ones. The swap with the emptied batch
  // also leaves the deferred list empty for this frame's own leftovers.
  batch_.swap(deferred_);
  batch_.insert(batch_.end(), fed_.begin(), fed_.end());
  fed_.clear();
  scripted_.TakeDue(world_.time().frameCount, batch_);
  // A game in the background takes no touches: what comes meanwhile is dropped, but for the
  // lifting of what was down as it went.
  if (world_.inBackground())
    std::erase_if(batch_, [](const InputEvent& e) { return e.kind != InputEvent::Kind::CancelAll; });

  changed_.clear();
  bool cancelled = false;
  for (const InputEvent& e : batch_) {
    Identity id = IdentityOf(e);
    // With a mouse press, move and release in one batch, the press is applied and the other two
    // wait. Next frame the move changes no identity, so the release is applied right after it:
    // down on frame N, up on N+1.
    if (cancelled || std::find(changed_.begin(), changed_.end(), id) != changed_.end()) {
      deferred_.push_back(e);
      continue;
    }
    if (e.kind == InputEvent::Kind::CancelAll) {
      ApplyCancelAll();
      cancelled = true;  // what follows a cancel belongs to the next frame
      continue;
    }
    // Events that return false don't use up the turn, so any number of moves collapse into one
    // frame.
    if (Apply(e)) changed_.push_back(id);
  }
  Finish();
}

void InputSystem::Age() {
  // Fingers that ended or were cancelled last frame have been seen for that frame and go now,
  // which also frees their ids.
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [](const Finger& f) { return !Active(f.touch.phase); }),
                 fingers_.end());
  for (Finger& f : fingers_) {
    f.lastPosition = f.touch.position;
    // The default for a finger with no news; Finish turns it into Moved if the position differs.
    f.touch.phase = TouchPhase::Stationary;
  }
  buttonPrevious_ = buttonHeld_;
  keysPrevious_ = keysHeld_;
}

bool InputSystem::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::MouseMove:
      if (!Finite(e.position)) return false;
      osMousePosition_ = Clamp(e.position);
      // A finger exists for the mouse only around a left press; otherwise a move changes just the
      // pointer position.
      if (Finger* f = FindFinger(PointerSource::Mouse, 0)) f->touch.position = osMousePosition_;
      return false;
    case InputEvent::Kind::MouseButton:
      return ApplyMouseButton(e);
    case InputEvent::Kind::Touch:
      return ApplyTouch(e.source, e.id, e.phase, e.position);
    case InputEvent::Kind::Key:
      return ApplyKey(e);
    case InputEvent::Kind::CancelAll:
      break;
  }
  return false;
}

bool InputSystem::ApplyMouseButton(const InputEvent& e) {
  if (!Finite(e.position)) return false;
  // A pressed mouse is always over the window; its points are clamped, never refused.
  osMousePosition_ = Clamp(e.position);
  auto b = static_cast<size_t>(e.id);
  // A repeated state is no change, but its position still counts, and the frame's turn stays free.
  if (mouseHeld_[b] == e.down) {
    if (b == 0)
      if (Finger* f = FindFinger(PointerSource::Mouse, 0)) f->touch.position = osMousePosition_;
    return false;
  }
  mouseHeld_[b] = e.down;
  if (b == 0) ApplyTouch(PointerSource::Mouse, 0, e.down ? TouchPhase::Began : TouchPhase::Ended, osMousePosition_);
  return true;
}

bool InputSystem::ApplyTouch(PointerSource source, int64_t key, TouchPhase phase, Vec2 point) {
  Finger* f = FindFinger(source, key);
  if (f && !Active(f->touch.phase)) f = nullptr;  // already lifted this frame
  if (phase == TouchPhase::Canceled) {
    if (!f) return false;
    f->touch.phase = TouchPhase::Canceled;
    return true;
  }
  if (!Finite(point)) return false;
  if (phase == TouchPhase::Began && !f) {
    if (!OnScreen(point)) {
      if (source == PointerSource::Script)
        LogWarning("Scripted touch at (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                   ") is off the screen; ignored");
      return false;
    }
    Finger n;
    n.source = source;
    n.key = key;
    n.touch.fingerId = FreeFingerId();
    n.touch.position = point;
    n.touch.startPosition = point;
    n.touch.phase = TouchPhase::Began;
    n.lastPosition = point;
    fingers_.push_back(n);
    return true;
  }
  if (!f) return false;  // moves and lifts of a finger that never touched the screen
  // Applies to the lift as well, so the last delta reaches the point of release.
  f->touch.position = Clamp(point);
  if (phase == TouchPhase::Ended) {
    f->touch.phase = TouchPhase::Ended;
    return true;
  }
  return false;  // a move, a stationary report or a repeated down
}

bool InputSystem::ApplyKey(const InputEvent& e) {
  auto i = static_cast<size_t>(e.key);
  // Key repeats from the OS end here, so a held key gives a single down.
  if (e.key == KeyCode::None || i >= keysHeld_.size() || keysHeld_[i] == e.down) return false;
  keysHeld_[i] = e.down;
  return true;
}

void InputSystem::ApplyCancelAll() {
  for (Finger& f : fingers_)
    if (Active(f.touch.phase)) f.touch.phase = TouchPhase::Canceled;
  // Clearing the physical state makes a late release of the same button a no-op. The
  // previous-frame copy still has it held, so this frame reports it as up.
  mouseHeld_ = {};
  keysHeld_.reset();
}

void InputSystem::Finish() {
  touches_.clear();
  const Finger* primary = nullptr;  // a finger standing in for the mouse
  for (Finger& f : fingers_) {
    // A finger going from x 100 to 130 gets a delta of 30, however many moves made it up. One that
    // returns to where it started stays Stationary.
    f.touch.deltaPosition = f.touch.phase == TouchPhase::Began ? Vec2{} : f.touch.position - f.lastPosition;
    if (f.touch.phase == TouchPhase::Stationary && !(f.touch.position == f.lastPosition))
      f.touch.phase = TouchPhase::Moved;
    touches_.push_back(f.touch);
    // The mouse's own finger is left out, as its button and position are already in the physical
    // state.
    if (f.touch.fingerId == 0 && f.source != PointerSource::Mouse) primary = &f;
  }
  // Copied so that a finger can press the left button below without marking the physical mouse as
  // held.
  buttonHeld_ = mouseHeld_;
  mousePosition_ = osMousePosition_;
  if (primary) {
    // Holds on the lift frame too: the button reads as up while the position is still the
    // finger's. A frame later the OS position is back.
    mousePosition_ = primary->touch.position;
    if (Active(primary->touch.phase)) buttonHeld_[0] = true;
  }
}

InputSystem::Finger* InputSystem::FindFinger(PointerSource source, int64_t key) {
  // The newest entry wins: a lifted finger and its new touch may both be listed.
  for (auto it = fingers_.rbegin(); it != fingers_.rend(); ++it)
    if (it->source == source && it->key == key) return &*it;
  return nullptr;
}

int InputSystem::FreeFingerId() const {
  // Takes the lowest id not listed. If fingers 0 and 1 are down and 0 lifts, a touch beginning
  // that same frame gets 2, since 0 stays listed until the next Age.
  for (int id = 0;; ++id) {
    bool taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.touch.fingerId == id; });
    if (!taken) return id;
  }
}

Vec2 InputSystem::Clamp(Vec2 p) const {
  const ScreenProfile& s = world_.screen();
  // On a screen 1080 wide, x 1200 becomes 1080 and x -5 becomes 0.
  return {std::clamp(p.x, 0.0f, static_cast<float>(s.width)), std::clamp(p.y, 0.0f, static_cast<float>(s.height))};
}

bool InputSystem::OnScreen(Vec2 p) const {
  const ScreenProfile& s = world_.screen();
  // Both edges count as on the screen, matching Clamp, so a clamped mouse press is never refused.
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(s.width) && p.y <= static_cast<float>(s.height);
}

}  // namespace engine
