/*
 * Fills the field with traps from two sources that meet in InstantiateObstacle: saved records,
 * restored once the grid is ready, and purchases, which arrive as OnObstacleSpawn events. The
 * first path checks each record against its cell, the second picks a free cell. Both raise the
 * spawn count, which deletions lower and which is held against the number of cells before a
 * purchase. Grid initialisation has to come first, since it supplies the limit and the templates.
 */
#include "game/Scripts/Obstacle/ObstacleSpawner.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"
#include "framework/Extensions/IEnumerableExt.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/PrefabManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"
#include "game/Scripts/Obstacle/ObstacleData.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"

using Tandrel::ActionManager;

void ObstacleSpawner::Awake() {
  ActionManager::OnGridInitialized.Add(this, &ObstacleSpawner::OnGridInitialized);
  ActionManager::SpawnedObstacleCount.Set(this, &ObstacleSpawner::SpawnedObstacleCount);
}

void ObstacleSpawner::OnGridInitialized() {
  maxSpawnableObstacleCount = ActionManager::TotalCellCount();
  ActionManager::IsObstacleSpawnable.Set(this, &ObstacleSpawner::IsObstacleSpawnable);
  if (auto* registry = Tandrel::TandrelManagers::Instance()) prefabManager = registry->PrefabManager();
  LoadObstacles();
  // Purchases are heard only after the saved layout stands, so a bought trap cannot take a cell
  // that a record still needs.
  ActionManager::OnObstacleSpawn.Add(this, &ObstacleSpawner::SpawnObstacle);
  ActionManager::OnObstacleDeleted.Add(this, &ObstacleSpawner::OnObstacleDeleted);
}

CellController* ObstacleSpawner::FindCell(int gridId) const {
  if (std::vector<CellController*>* cells = ActionManager::GetCellList())
    for (CellController* cell : *cells)
      if (cell && cell->GridId() == gridId) return cell;
  return nullptr;
}

void ObstacleSpawner::ReportSkipped(const std::string& message) {
  if (loadLog_) loadLog_->Write(message);
  else engine::LogError(message);
}

void ObstacleSpawner::LoadObstacles() {
  engine::CappedLog skipped(engine::LogLevel::Error);
  // ReportSkipped writes to this log while the pointer is set. The log is a local, so the pointer
  // must be cleared before the method returns.
  loadLog_ = &skipped;
  if (::GameData* data = ActionManager::GameData()) {
    // Restoring raises OnObstacleAdded, which the record ignores: the list does not change meanwhile.
    const std::vector<ObstacleData> records = data->obstacleDatas;
    std::vector<ObstacleData> kept;
    kept.reserve(records.size());
    for (const ObstacleData& record : records) {
      // The level passed as 0 is not read. A record whose grid id matches no cell is not spawned,
      // yet stays in the save.
      const bool restored = SpawnObstaclesFromData(record.type, 0, record.gridId, record.isTurned) != nullptr;
      // A record that names a real cell but cannot stand on it (unknown kind, cell taken by an earlier
      // record) is dropped: kept, it would stop the next trap placed on that cell from being saved.
      if (restored || !FindCell(record.gridId)) kept.push_back(record);
    }
    // Written back only if the saved list still equals the copy taken above; otherwise changes
    // made during the restore would be overwritten.
    if (kept.size() != records.size() && data->obstacleDatas == records) data->obstacleDatas = std::move(kept);
  }
  skipped.Finish("saved traps were skipped");
  loadLog_ = nullptr;
  ActionManager::OnObstacleLoadDone();
}

ObstacleBase* ObstacleSpawner::SpawnObstaclesFromData(ObstacleType obstacleType, int, int gridId, bool isTurned) {
  const std::string record = "the saved " + ToString(obstacleType) + " on grid id " + std::to_string(gridId);
  if (gridId < 0) {
    ReportSkipped(std::string(kMissingCellMessage) + ": " + record + " has a negative grid id and is skipped");
    return nullptr;
  }
  CellController* cell = FindCell(gridId);
  if (!cell) {
    ReportSkipped(kMissingCellMessage);
    return nullptr;
  }
  // Earlier records already stand by now, so of two with the same grid id the first in the list
  // keeps the cell.
  if (cell->HasObstacle()) {
    ReportSkipped("Two saved traps share grid id " + std::to_string(gridId) + ": " + record + " is skipped");
    return nullptr;
  }
  if (!IsKnownObstacleType(obstacleType)) {
    ReportSkipped("The trap kind of " + record + " is unknown: the record is skipped");
    return nullptr;
  }
  ObstacleBase* obstacle = InstantiateObstacle(obstacleType, cell);
  // A new trap starts unturned, so a single turn brings it to the saved pose. The false leaves out
  // the turn event; a TurnObstacle still reverses its spin, as it would have in play.
  if (obstacle && isTurned) obstacle->Rotate(false);
  return obstacle;
}

void ObstacleSpawner::SpawnObstacle(ObstacleType obstacleType) {
  // Restored traps count too: with 20 cells and 15 traps restored, five more can be bought.
  if (spawnedObstacleCount >= maxSpawnableObstacleCount) return;
  std::vector<CellController*> freeCells;
  if (std::vector<CellController*>* cells = ActionManager::GetCellList())
    for (CellController* cell : *cells)
      if (cell && !cell->HasObstacle()) freeCells.push_back(cell);
  std::optional<CellController*> chosen = TandrelExtension::IEnumerableExt::RandomAt(freeCells);
  if (!chosen) return;
  if (ObstacleBase* obstacle = InstantiateObstacle(obstacleType, *chosen)) ActionManager::OnObstacleSpawned(obstacle);
}

ObstacleBase* ObstacleSpawner::InstantiateObstacle(ObstacleType obstacleType, CellController* cell) {
  engine::GameObject* object = prefabManager ? prefabManager->GetObstacleObject({}, obstacleType) : nullptr;
  if (!object) {
    engine::LogError("There is no trap template for the kind " + ToString(obstacleType));
    return nullptr;
  }
  auto* obstacle = object->GetComponent<ObstacleBase>();
  if (!obstacle) {
    engine::LogError("The trap template of " + ToString(obstacleType) + " has no obstacle component");
    engine::Destroy(object);
    return nullptr;
  }
  if (cell) cell->LocateObstacle(obstacle, true);
  // Reached only past both failure returns, so a failed spawn uses up no place in the limit.
  ++spawnedObstacleCount;
  if (engine::Trace::Enabled())
    engine::Trace::Emit("obstacle_spawned",
                        {{"type", ToString(obstacleType)}, {"gridId", cell ? cell->GridId() : -1}});
  return obstacle;
}
