/*
 * Publishes the cell list and count through the hub before raising OnGridInitialized, so its
 * listeners can already query both. Clearing skips null and empty cells.
 */
#include "game/Scripts/Grid/GridManager.h"

#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Grid/CellController.h"

using Tandrel::ActionManager;

void GridManager::Start() {
  ActionManager::GetCellList.Set(this, &GridManager::GetCellList);
  ActionManager::TotalCellCount.Set(this, &GridManager::TotalCellCount);
  ActionManager::OnGridInitialized();
}

void GridManager::ClearAllObstacles() {
  for (CellController* cell : cells) {
    if (!cell || !cell->HasObstacle()) continue;
    cell->DeleteObstacle();
    ActionManager::OnResetHappened();
  }
}
