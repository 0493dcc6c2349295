/*
 * Builds a trap from the first entry of its kind; later entries of the same kind are not tried,
 * even when instantiation fails.
 */
#include "framework/Scripts/Managers/PrefabManager.h"

#include "engine/core/world.h"

namespace Tandrel {

engine::GameObject* PrefabManager::GetObstacleObject(engine::Vec3 position, ObstacleType type) const {
  for (const ObstaclePrefab& entry : obstaclePrefabs) {
    if (entry.type == type) return engine::World::Current().Instantiate(entry.obstaclePrefab.name, position);
  }
  return nullptr;
}

}  // namespace Tandrel
