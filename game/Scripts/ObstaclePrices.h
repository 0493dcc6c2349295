#pragma once
#include "framework/Scripts/Enums.h"

// One row of the price table: what one more trap of a kind costs, and what unlocking the kind costs.
struct ObstaclePrices {
  ObstacleType obstacleType = ObstacleType::Spike;
  int cost = 0;
  int unlockCost = 0;
};
