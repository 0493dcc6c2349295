#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/system.h"
#include "engine/input/input_event.h"
#include "engine/input/key_code.h"
#include "engine/input/scripted_input.h"
#include "engine/input/touch.h"
#include "engine/math/vec.h"

namespace engine {

class World;

// Touches, mouse buttons and keys of one world, latched at step 1 of every frame so that a
// "down" or "up" holds for exactly that frame. Raw events (from the window or the scripted
// player) wait in order until the next latch; a finger, button or key changes at most once per
// frame, later events of the same one wait a frame, so a press and release between two frames
// still give one down frame and one up frame. The mouse's left button drives touch 0 as a
// finger does on a phone, and the first finger drives the left mouse button and the mouse
// position, so code reading either sees every pointer. Positions are screen pixels, origin
// bottom-left; touches that begin off the screen are ignored, later points are clamped to it.
// Everything here runs on the main thread.
class InputSystem : public System {
 public:
  explicit InputSystem(World& world);
  static InputSystem* Of(World& world);
  // After the window has read the OS events, before the interface routes pointers.
  int Priority() const override { return -900; }
  void BeginFrame() override;
  // Fingers on the glass as the game goes away are cancelled, as on a focus loss.
  void ApplicationPaused(bool paused) override {
    if (paused) CancelAll();
  }

  // touches
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // A default touch (finger -1, cancelled) for an index out of range.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // The touch of that finger, or null.
  const Touch* FindTouch(int fingerId) const;

  // mouse (buttons 0 left, 1 right, 2 middle)
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }

  // keys
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return keysHeld_.any(); }
  bool anyKeyDown() const { return (keysHeld_ & ~keysPrevious_).any(); }

  // feeding, from the window's events (applied at the next latch, in this order)
  void FeedMouseButton(int button, bool down, float x, float y);
  void FeedMouseMove(float x, float y);
  // `finger`: the OS's own number for the finger.
  void FeedTouch(int64_t finger, TouchPhase phase, float x, float y);
  void FeedKey(KeyCode key, bool down);
  void FeedOsKey(int32_t osKey, bool down) { FeedKey(KeyCodeFromOs(osKey), down); }
  // Lifts everything at the next latch: fingers cancelled, buttons and keys up (focus loss does it too).
  void CancelAll();

  ScriptedInput& scripted() { return scripted_; }

 private:
  struct Finger {
    PointerSource source;
    int64_t key;
    Touch touch;
    Vec2 lastPosition;
  };
  // What one event changes, for the once-per-frame rule.
  struct Identity {
    uint8_t kind;
    uint8_t source;
    int64_t id;
    bool operator==(const Identity&) const = default;
  };
  static Identity IdentityOf(const InputEvent& e);

  void Age();
  bool Apply(const InputEvent& e);
  bool ApplyMouseButton(const InputEvent& e);
  bool ApplyTouch(PointerSource source, int64_t key, TouchPhase phase, Vec2 point);
  bool ApplyKey(const InputEvent& e);
  void ApplyCancelAll();
  void Finish();
  Finger* FindFinger(PointerSource source, int64_t key);
  int FreeFingerId() const;
  Vec2 Clamp(Vec2 p) const;
  bool OnScreen(Vec2 p) const;

  World& world_;
  ScriptedInput scripted_;
  bool wasFocused_ = true;

  std::vector<InputEvent> fed_;
  std::vector<InputEvent> deferred_;
  std::vector<InputEvent> batch_;
  std::vector<Identity> changed_;

  // fingers in the order they touched; ended ones stay listed for their last frame
  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;

  static constexpr int kButtons = 3;
  std::array<bool, kButtons> mouseHeld_{};  // the physical mouse
  std::array<bool, kButtons> buttonHeld_{};  // the mouse as game code sees it (fingers included)
  std::array<bool, kButtons> buttonPrevious_{};
  Vec2 osMousePosition_;
  Vec2 mousePosition_;

  std::bitset<static_cast<size_t>(KeyCode::Count)> keysHeld_;
  std::bitset<static_cast<size_t>(KeyCode::Count)> keysPrevious_;
};

}  // namespace engine
