#pragma once
#include <vector>

#include "engine/core/templates.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Enums.h"
#include "framework/Scripts/ScriptableBase.h"

namespace engine {
class GameObject;
}

namespace Tandrel {

// The template a trap kind is built from.
struct ObstaclePrefab {
  ObstacleType type = ObstacleType::Spike;
  engine::TemplateRef obstaclePrefab;
};

// Builds traps from their kind's template; traps are not pooled.
class PrefabManager : public engine::CloneableAsset<PrefabManager, ScriptableBase> {
 public:
  std::vector<ObstaclePrefab> obstaclePrefabs;

  // A new object from the first entry of the kind, at `position`; none when no entry or template fits.
  engine::GameObject* GetObstacleObject(engine::Vec3 position, ObstacleType type) const;
};

}  // namespace Tandrel
