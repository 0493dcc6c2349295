#pragma once
#include <memory>

#include "engine/core/system.h"
#include "engine/window/window.h"

namespace engine {

class World;

// Owns the window (closed until graphics are enabled) and reads its events first thing each frame.
class WindowSystem : public System {
 public:
  explicit WindowSystem(World& world) : world_(world), window_(std::make_shared<Window>()) {}
  static WindowSystem* Of(World& world);
  // Before the input system turns the events into touches.
  int Priority() const override { return -1000; }
  void BeginFrame() override;

  Window& window() { return *window_; }
  // Shared with the GL backend, which must outlive nothing it draws into.
  const std::shared_ptr<Window>& sharedWindow() const { return window_; }

 private:
  World& world_;
  std::shared_ptr<Window> window_;
};

}  // namespace engine
