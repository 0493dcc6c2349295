/*
 * Static front for game code and the window: each call looks up the InputSystem of the current
 * world and passes the request on. Nothing is stored here, so making another world current
 * switches the input with it. Without a system, queries answer with defaults and feeds are
 * dropped; only Scripted throws.
 */
#include "engine/input/input.h"

#include <stdexcept>

#include "engine/core/world.h"

namespace engine {

InputSystem* Input::system() {
  // Checked before Current is asked for a world. The result is also null when the world has no
  // InputSystem, so callers must test the pointer.
  if (!World::HasCurrent()) return nullptr;
  return InputSystem::Of(World::Current());
}

int Input::touchCount() {
  auto* s = system();
  return s ? s->touchCount() : 0;
}
Touch Input::GetTouch(int index) {
  auto* s = system();
  return s ? s->GetTouch(index) : Touch{};
}
bool Input::GetMouseButtonDown(int b) {
  auto* s = system();
  return s && s->GetMouseButtonDown(b);
}
bool Input::GetMouseButton(int b) {
  auto* s = system();
  return s && s->GetMouseButton(b);
}
bool Input::GetMouseButtonUp(int b) {
  auto* s = system();
  return s && s->GetMouseButtonUp(b);
}
Vec3 Input::mousePosition() {
  auto* s = system();
  if (!s) return {};
  Vec2 p = s->mousePosition();
  return {p.x, p.y, 0};
}
bool Input::GetKeyDown(KeyCode k) {
  auto* s = system();
  return s && s->GetKeyDown(k);
}
bool Input::GetKey(KeyCode k) {
  auto* s = system();
  return s && s->GetKey(k);
}
bool Input::GetKeyUp(KeyCode k) {
  auto* s = system();
  return s && s->GetKeyUp(k);
}
bool Input::anyKey() {
  auto* s = system();
  return s && s->anyKey();
}
bool Input::anyKeyDown() {
  auto* s = system();
  return s && s->anyKeyDown();
}

void Input::FeedMouseButton(int button, bool down, float x, float y) {
  if (auto* s = system()) s->FeedMouseButton(button, down, x, y);
}
void Input::FeedMouseMove(float x, float y) {
  if (auto* s = system()) s->FeedMouseMove(x, y);
}
void Input::FeedTouch(int64_t finger, TouchPhase phase, float x, float y) {
  if (auto* s = system()) s->FeedTouch(finger, phase, x, y);
}
void Input::FeedKey(KeyCode key, bool down) {
  if (auto* s = system()) s->FeedKey(key, down);
}
void Input::FeedOsKey(int32_t osKey, bool down) {
  if (auto* s = system()) s->FeedOsKey(osKey, down);
}

ScriptedInput& Input::Scripted() {
  auto* s = system();
  // A reference cannot stand for a missing system, so this throws where the other calls fall back
  // quietly.
  if (!s) throw std::logic_error("Scripted input needs a world with an input system");
  return s->scripted();
}

}  // namespace engine
