/*
 * Carries out the sale of an obstacle: the refund pops up as text over the can, the obstacle gives
 * back what it holds, it is removed, and only then is the money credited and the caller told.
 */
#include "game/Scripts/Grid/TrashCan.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "framework/GhostAndToastMessages/GhostText.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/MoneyManager.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

using Tandrel::ActionManager;

void TrashCan::Start() {
  if (auto* registry = Tandrel::TandrelManagers::Instance()) moneyManager = registry->MoneyManager();
}

void TrashCan::OnObstacleRealased(ObstacleBase* obstacle, const std::function<void()>& callback) {
  if (!obstacle) return;
  // Read before the removal, because the trace after it still needs the type.
  const ObstacleType type = obstacle->ObstacleType();
  int unlockCost = 0;
  // The fixed price of the kind, not one that grows with purchases.
  const int refund = moneyManager ? moneyManager->GetCost(type, unlockCost) : 0;
  const engine::Vec3 at = transform().position();
  if (ActionManager::GetItemFromPool) {
    if (engine::GameObject* item = ActionManager::GetItemFromPool(Tandrel::PoolType::GhostText, at, nullptr)) {
      if (auto* ghost = item->GetComponent<Tandrel::GhostText>()) ghost->Pop("+" + std::to_string(refund), at, kGhostRange);
      else ActionManager::ReturnItemToPool(item, Tandrel::PoolType::GhostText);
    }
  }
  // Must come before the removal: a ball thrower returns its flying ball to the pool here.
  obstacle->OnRecycle();
  // The cell removes an obstacle it holds; one without a cell is destroyed and announced here
  // instead.
  if (CellController* cell = obstacle->LocatedCell()) {
    cell->DeleteObstacle();
  } else {
    engine::Destroy(&obstacle->gameObject());
    ActionManager::OnObstacleDeleted();
  }
  Tandrel::PrefManager::ChangeMoney(refund);
  if (engine::Trace::Enabled()) engine::Trace::Emit("obstacle_sold", {{"type", ToString(type)}, {"refund", refund}});
  // May be empty, as it is when InputManager drops an obstacle.
  if (callback) callback();
}
