/*
 * Runs a level as one wave or a series of them. Game start launches a sequence that takes chibis
 * from the pool at intervals, and reported deaths are counted until they reach the wave's
 * chibiCount. Then either the next wave starts or the game is won. Spawning and counting both read
 * levelData, and without it they do nothing.
 */
#include "game/Scripts/LevelController.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/diagnostics/trace.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/GameManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/PrefManager.h"

using Tandrel::ActionManager;

void LevelController::Awake() {
  // With wave logic off, levelData stays as configured and is the level's only wave.
  if (isWaveLogicActive) {
    if (currentWaveIndex >= 0 && currentWaveIndex < static_cast<int>(wavelevelDatas.size()))
      levelData = wavelevelDatas[static_cast<size_t>(currentWaveIndex)];
    else
      levelData = nullptr;
  }
  if (!levelData) engine::LogError("LevelController " + gameObject().name() + ": the level has no wave to play");
  ActionManager::ChibiHealth.Set(this, &LevelController::ChibiHealth);
  Tandrel::GameManager::Instance()->GameStart.Add(this, &LevelController::OnGameStart);
  ActionManager::OnChibiDeath.Add(this, &LevelController::OnChibiDeath);
}

void LevelController::Start() {
  Tandrel::GameManager* gameManager = Tandrel::GameManager::Instance();
  if (gameManager->GameInit) gameManager->GameInit();
  if (ActionManager::MaterialManager) materialManager = ActionManager::MaterialManager();
  UpdateChibi();
}

// Runs before a wave's first spawn. Health components already listening take the new maximum here,
// while a chibi enabled later asks the hub itself.
void LevelController::UpdateChibi() {
  if (!levelData) return;
  if (materialManager && levelData->chibiMaterial) materialManager->ChangeAliveMaterial(levelData->chibiMaterial);
  if (ActionManager::OnChibiHealthChanged) ActionManager::OnChibiHealthChanged(levelData->chibiHealth);
}

void LevelController::OnGameStart() {
  if (engine::Trace::Enabled())
    engine::Trace::Emit("game_start", {{"level", Tandrel::PrefManager::GetLevel()}, {"money", Tandrel::PrefManager::GetMoney()}});
  StartWave();
}

void LevelController::StartWave() {
  if (!levelData) return;
  if (engine::Trace::Enabled()) engine::Trace::Emit("wave_start", {{"level", Tandrel::PrefManager::GetLevel()},
                                     {"wave", currentWaveIndex},
                                     {"health", levelData->chibiHealth},
                                     {"count", levelData->chibiCount}});
  StartSequence(SpawnSequence());
}

engine::Sequence LevelController::SpawnSequence() {
  for (int i = 0; levelData && i < levelData->chibiCount; ++i) {
    engine::Transform* at = spawnPos.Get();
    ActionManager::GetItemFromPool(Tandrel::PoolType::Chibi, at ? at->position() : transform().position(), nullptr);
    // The wait comes after each spawn, so the first chibi has no delay.
    co_await engine::WaitSeconds{kSpawnInterval};
  }
}

void LevelController::OnChibiDeath() {
  // Once won, further deaths are ignored, so GameWin is raised only once.
  if (won_ || !levelData) return;
  ++deadChibiCount;
  if (deadChibiCount < levelData->chibiCount) return;
  // With three waves, indexes 0 and 1 advance and index 2 falls through to the win; without wave
  // logic the first finished wave wins.
  if (isWaveLogicActive && currentWaveIndex < static_cast<int>(wavelevelDatas.size()) - 1) {
    ++currentWaveIndex;
    levelData = wavelevelDatas[static_cast<size_t>(currentWaveIndex)];
    UpdateChibi();
    // Cleared before the new wave starts, so its deaths count from zero.
    deadChibiCount = 0;
    StartWave();
    return;
  }
  won_ = true;
  if (engine::Trace::Enabled()) engine::Trace::Emit("game_win", {{"level", Tandrel::PrefManager::GetLevel()}});
  Tandrel::GameManager* gameManager = Tandrel::GameManager::Instance();
  if (gameManager->GameWin) gameManager->GameWin();
}
