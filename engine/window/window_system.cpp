#include "engine/window/window_system.h"

#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {

WindowSystem::WindowSystem(World& world) : world_(world), window_(std::make_shared<Window>()) {
  WindowEvents& e = window_->events();
  e.mouseButton = [this](int button, bool pressed, Vec2 p) {
    if (auto* input = InputSystem::Of(world_)) input->FeedMouseButton(button, pressed, p.x, p.y);
  };
  e.mouseMove = [this](Vec2 p) {
    if (auto* input = InputSystem::Of(world_)) input->FeedMouseMove(p.x, p.y);
  };
  e.touch = [this](int64_t finger, int phase, Vec2 p) {
    if (auto* input = InputSystem::Of(world_)) input->FeedTouch(finger, static_cast<TouchPhase>(phase), p.x, p.y);
  };
  e.key = [this](int key, bool pressed) {
    if (auto* input = InputSystem::Of(world_)) input->FeedOsKey(key, pressed);
  };
}

WindowSystem* WindowSystem::Of(World& world) { return world.GetSystem<WindowSystem>(); }

void WindowSystem::BeginFrame() {
  if (window_->isOpen()) window_->PumpEvents(world_);
}

}  // namespace engine
