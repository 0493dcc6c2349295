/*
 * Looks up trap prices and traces the balance whenever the hub reports a money change.
 */
#include "game/Scripts/MoneyManager.h"

#include <nlohmann/json.hpp>

#include "engine/diagnostics/trace.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"

namespace {

void TraceMoney() {
  if (engine::Trace::Enabled()) engine::Trace::Emit("money_changed", {{"balance", Tandrel::PrefManager::GetMoney()}});
}

}  // namespace

void MoneyManager::Initialize() {
  ScriptableBase::Initialize();
  // Woken again at every scene load: one listener however often.
  Tandrel::ActionManager::OnMoneyChanged.Remove(&TraceMoney);
  Tandrel::ActionManager::OnMoneyChanged.Add(&TraceMoney);
}

// The scan stops at the first match, so a later entry of the same type has no effect. A missing
// entry looks the same as a free trap.
int MoneyManager::GetCost(ObstacleType type, int& unlockCost) const {
  for (const ObstaclePrices& price : obstacleCosts) {
    if (price.obstacleType != type) continue;
    unlockCost = price.unlockCost;
    return price.cost;
  }
  unlockCost = 0;
  return 0;
}
