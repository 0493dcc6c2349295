#pragma once
#include <string>

#include "engine/core/component.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class CappedLog;
}
class CellController;
class ObstacleBase;
namespace Tandrel {
class PrefabManager;
}

// Creates the traps: the bought ones on a random free cell, and the saved ones on their cells when
// the field comes up. Keeps the count that limits buying to the number of cells.
class ObstacleSpawner : public engine::Component {
 public:
  static constexpr const char* kMissingCellMessage = "There is a problem at Spawn Obstacle and Data";

  // Declared; no behaviour attached.
  ObstacleType choosenType = ObstacleType::Spike;
  // The trap template registry, taken from the registry on grid initialisation; an asset.
  Tandrel::PrefabManager* prefabManager = nullptr;
  int maxSpawnableObstacleCount = 0;
  int spawnedObstacleCount = 0;

  bool IsObstacleSpawnable() const { return spawnedObstacleCount < maxSpawnableObstacleCount; }

  void OnGridInitialized();
  // Restores every saved record in list order, then raises OnObstacleLoadDone.
  void LoadObstacles();
  // None when nothing was created: no cell with that id, a kind without template, or an occupied cell.
  ObstacleBase* SpawnObstaclesFromData(ObstacleType obstacleType, int obstacleLevel, int gridId, bool isTurned);
  // A trap was bought: placed on a free cell chosen at random, unless the field is full.
  void SpawnObstacle(ObstacleType obstacleType);
  // Created at the origin, then located on the cell (when given) with a data update.
  ObstacleBase* InstantiateObstacle(ObstacleType obstacleType, CellController* cell);
  void OnObstacleDeleted() { --spawnedObstacleCount; }

 protected:
  void Awake() override;

 private:
  // A skipped saved record; while the layout loads, the lines are capped with a count.
  void ReportSkipped(const std::string& message);
  engine::CappedLog* loadLog_ = nullptr;
  int SpawnedObstacleCount() const { return spawnedObstacleCount; }
  CellController* FindCell(int gridId) const;
};
