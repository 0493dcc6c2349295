#pragma once
#include "framework/Scripts/Singleton.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

namespace Tandrel {
class DataManager;
}

// Owns the saved game record and its file "GameData.json": read when the level scene is created,
// rewritten after every change of the trap layout or of the unlocked kinds.
class GameDataController : public Tandrel::Singleton<GameDataController> {
 public:
  static constexpr int kStartGold = 50;

  // The save-file manager; configured on the component (the registry's when left empty).
  Tandrel::DataManager* dataManager = nullptr;
  // Given on a fresh record and set on each new level.
  int startGold = kStartGold;
  GameData gameData;

  // A missing, empty or unreadable file gives a fresh record and the start money.
  void ReadData();
  // Replaces the file with a list holding the record alone.
  void WriteData();

  void OnObstacleAdded(const ObstacleData& newObstacle);
  void OnObstacleRemoved(int gridId);
  void OnObstacleTurned(const ObstacleData& data, bool isTurned);
  void OnObstacleButtonUnlocked(ObstacleType type);
  void PrepareDataForNextLevel();
  void OnNextLevelButtonPresssed();

 protected:
  void Awake() override;

 private:
  GameData* GetGameData() { return &gameData; }
  void StartFresh();
};
