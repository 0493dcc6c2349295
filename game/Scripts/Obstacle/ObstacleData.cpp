/*
 * Filters a loaded save in place, removing bad records from both lists and keeping the order of
 * the rest.
 */
#include "game/Scripts/Obstacle/ObstacleData.h"

#include <string>

#include "engine/platform/log.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"

std::size_t DropAbsurdRecords(GameData& data, engine::CappedLog& log) {
  const std::size_t before = data.obstacleDatas.size() + data.unlockedTypes.size();
  std::erase_if(data.obstacleDatas, [&](const ObstacleData& record) {
    if (record.obstacleLevel >= 0) return false;
    log.Write("The saved " + ToString(record.type) + " on grid id " + std::to_string(record.gridId) +
              " has the level " + std::to_string(record.obstacleLevel) + " and is skipped");
    return true;
  });
  std::erase_if(data.unlockedTypes, [&](ObstacleType type) {
    if (IsKnownObstacleType(type)) return false;
    log.Write("The unlocked trap kind " + ToString(type) + " is unknown and is skipped");
    return true;
  });
  // Counts the losses of both lists together: 3 traps and 2 kinds before, 2 and 1 left, gives 5 -
  // 2 - 1 = 2.
  return before - data.obstacleDatas.size() - data.unlockedTypes.size();
}
