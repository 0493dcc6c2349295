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
  // Shown once per run when the data folder cannot keep the player's progress.
  static constexpr const char* kCannotSaveToast = "Progress cannot be saved!";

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
  void Start() override;
  void OnDestroy() override;

 private:
  GameData* GetGameData() { return &gameData; }
  void StartFresh();
  void StoreFreshRecord();
  // Ends a move to the next level that a killed game left half done.
  void FinishPendingLevelChange();
  // WriteData with its outcome: false when the file was not replaced.
  bool WriteLayout();

  // The layout was emptied for the next level; the file follows once the level is stored.
  bool layoutClearPending_ = false;
  // An unreadable save that could not be copied: never written over.
  bool keepUnreadableSave_ = false;
  // What the file holds since the last write that succeeded: a change raised several times (a turn
  // is a removal, an addition and an update) reaches the disk once per new content.
  GameData written_;
  bool writtenKnown_ = false;
};
