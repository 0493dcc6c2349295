#pragma once
#include <cstddef>
#include <vector>

#include "framework/Scripts/Enums.h"

// The saved record of one placed trap.
class ObstacleData {
 public:
  ObstacleType type = ObstacleType::Spike;
  // Always 1 for placed traps.
  int obstacleLevel = 1;
  // The cell it stands on.
  int gridId = 0;
  // Turned an odd number of times.
  bool isTurned = false;

  template <class V>
  void Fields(V& v) {
    v("type", type);
    v("obstacleLevel", obstacleLevel);
    v("gridId", gridId);
    v("isTurned", isTurned);
  }
  bool operator==(const ObstacleData&) const = default;
};

// The saved game: the trap layout and the kinds the player has unlocked. File "GameData.json".
class GameData {
 public:
  // At most one per grid id, in the order they were recorded.
  std::vector<ObstacleData> obstacleDatas;
  // In unlock order; a new record holds Pike only.
  std::vector<ObstacleType> unlockedTypes{ObstacleType::Pike};

  template <class V>
  void Fields(V& v) {
    v("obstacleDatas", obstacleDatas);
    v("unlockedTypes", unlockedTypes);
  }
  bool operator==(const GameData&) const = default;
};

namespace engine {
class CappedLog;
}

// Drops what no game writes: a trap of a negative level, an unlocked kind that does not exist.
// Each dropped record is a line of `log`; the count is returned.
std::size_t DropAbsurdRecords(GameData& data, engine::CappedLog& log);
