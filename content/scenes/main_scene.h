#pragma once

namespace engine {
class World;
}

namespace content {

// The game scene "Main" (build index 1), built again at every level change.
void RegisterMainScene(engine::World& world);

}  // namespace content
