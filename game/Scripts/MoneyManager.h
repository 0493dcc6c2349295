#pragma once
#include <vector>

#include "framework/Scripts/ScriptableBase.h"
#include "game/Scripts/ObstaclePrices.h"

// The economy's constants: trap prices, money per point of damage and per death, and the coin rhythm.
class MoneyManager : public engine::CloneableAsset<MoneyManager, Tandrel::ScriptableBase> {
 public:
  std::vector<ObstaclePrices> obstacleCosts;
  int damageMoneyMultiplier = 0;
  int deathPrice = 0;
  float goldLifeDuration = 5;
  int goldSpawnFrequency = 3;

  // Also traces every change of the balance.
  void Initialize() override;

  // The buy price of the first entry of the type, with its unlock price; both 0 without an entry.
  int GetCost(ObstacleType type, int& unlockCost) const;
};
