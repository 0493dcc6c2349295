/*
 * Pumps the window's events at the start of each frame while it is open.
 */
#include "engine/window/window_system.h"

#include "engine/core/world.h"

namespace engine {

WindowSystem* WindowSystem::Of(World& world) { return world.GetSystem<WindowSystem>(); }

void WindowSystem::BeginFrame() {
  if (window_->isOpen()) window_->PumpEvents(world_);
}

}  // namespace engine
