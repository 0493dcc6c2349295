/*
 * Ties an obstacle to its cell and reports changes to the hub. A released obstacle is either sent
 * back, when the cell is occupied, or passed to LocateObstacle, which links both sides and
 * refreshes the saved record. Deletion destroys the object and then goes through RemoveObstacle,
 * so a deleted obstacle is reported as removed too.
 */
#include "game/Scripts/Grid/CellController.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

using Tandrel::ActionManager;

bool CellController::HasObstacle() const {
  const ObstacleBase* obstacle = locatedObstacle_.Get();
  // An object marked for destruction can still be reachable, so the pending flag makes its cell
  // count as free at once.
  return obstacle && !obstacle->gameObject().destroyPending();
}

ObstacleBase* CellController::GetLocatedObstacle() const { return locatedObstacle_.Get(); }

void CellController::LocateObstacle(ObstacleBase* obstacle, bool shouldUpdateData) {
  if (!obstacle) return;
  // Read before SetLocatedCell replaces the obstacle's cell, so the trace can name the origin; -1
  // stands for none.
  const CellController* from = obstacle->LocatedCell();
  const int fromId = from ? from->GridId() : -1;
  locatedObstacle_ = obstacle;
  obstacle->SetLocatedCell(this);
  locatedObstacleData = obstacle->GetObstacleData();
  locatedObstacleData.gridId = gridId_;
  if (from && from != this && engine::Trace::Enabled())
    engine::Trace::Emit("obstacle_moved", {{"from", fromId}, {"to", gridId_}});
  if (shouldUpdateData) ActionManager::OnObstacleAdded(locatedObstacleData);
}

void CellController::DeleteObstacle() {
  // An empty cell skips only the destruction; both events are still raised.
  if (ObstacleBase* obstacle = locatedObstacle_.Get()) engine::Destroy(&obstacle->gameObject());
  ActionManager::OnObstacleDeleted();
  RemoveObstacle();
}

void CellController::RemoveObstacle() {
  locatedObstacle_.Reset();
  ActionManager::OnObstacleRemoved(gridId_);
}

void CellController::OnCellClick(const std::function<void(ObstacleBase*)>& callback) {
  if (HasObstacle() && callback) callback(locatedObstacle_.Get());
}

void CellController::GetCellPosition(const std::function<void(engine::Vec3)>& callback) {
  if (callback) callback(transform().position());
}

void CellController::OnObstacleRealased(ObstacleBase* obstacle) {
  if (!obstacle) return;
  if (HasObstacle()) {
    obstacle->ReturnToLocatedCell();
    return;
  }
  LocateObstacle(obstacle, true);
}

void CellController::GetCell(const std::function<void(CellController*)>& callback) {
  if (callback) callback(this);
}
