/*
 * Declares the state that spawning and death counting share: the current wave's data, its index in
 * the list and the deaths so far. A null levelData means there is nothing to play, and the methods
 * that need it then do nothing.
 */
#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/time/sequence.h"
#include "framework/Scripts/LevelScriptable.h"
#include "game/Scripts/LevelDataSO.h"

namespace Tandrel {
class MaterialManager;
}

// Starts the level's lifecycle, releases the waves of chibis, counts deaths and declares the win.
class LevelController : public Tandrel::LevelControllerBase {
 public:
  bool isWaveLogicActive = true;
  engine::Ref<engine::Transform> spawnPos;
  LevelDataSO* levelData = nullptr;
  std::vector<LevelDataSO*> wavelevelDatas;
  Tandrel::LevelScriptable* ActiveLevelScriptable = nullptr;
  // Deaths within the current wave, not the whole level.
  int deadChibiCount = 0;
  // The value set before Awake chooses the wave the level opens with.
  int currentWaveIndex = 0;
  Tandrel::MaterialManager* materialManager = nullptr;

  static constexpr float kSpawnInterval = 0.3f;

  void SetActiveLevelScriptable(Tandrel::LevelScriptable* level) override { ActiveLevelScriptable = level; }
  void UpdateChibi();
  void OnGameStart();
  void OnChibiDeath();

 protected:
  void Awake() override;
  void Start() override;

 private:
  // Answers ActionManager::ChibiHealth; 0 while there is no wave.
  int ChibiHealth() const { return levelData ? levelData->chibiHealth : 0; }
  engine::Sequence SpawnSequence();
  void StartWave();

  bool won_ = false;
};
