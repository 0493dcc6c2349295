#pragma once

namespace engine {
class World;
}

namespace content {

// Registers every scene, template and data-asset type of the game with the world.
void Register(engine::World& world);

}  // namespace content
