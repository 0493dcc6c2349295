#pragma once

namespace engine {
class World;
}

namespace content {

// A template for every level file in "Levels", named by its levelPrefab.
void RegisterLevelTemplates(engine::World& world);

}  // namespace content
