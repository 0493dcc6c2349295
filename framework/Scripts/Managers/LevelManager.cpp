#include "framework/Scripts/Managers/LevelManager.h"

#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/PrefManager.h"

namespace Tandrel {

void LevelManager::Initialize() {
  ScriptableBase::Initialize();
  // Levels left in the scene by a designer never run.
  for (LevelControllerBase* leftOver : engine::FindObjectsOfType<LevelControllerBase>(true))
    engine::World::Current().DestroyImmediate(&leftOver->gameObject());
  SetLevel();
}

void LevelManager::SetLevel() {
  totalLevelCount = GetTotalLevelCount();
  LevelScriptable* asset = GetLevel();
  if (asset && cloneLevelData) {
    std::unique_ptr<engine::Asset> copy = asset->Clone();
    levelCopy_.reset(static_cast<LevelScriptable*>(copy.release()));
    activeLevel = levelCopy_.get();
  } else {
    levelCopy_.reset();
    activeLevel = asset;
  }
  InitializeLevel();
}

int LevelManager::GetTotalLevelCount() {
  // Counted from the folder, not read: a level file is parsed only when it is played.
  return static_cast<int>(engine::World::Current().resources().JsonNames(kLevelsFolder).size());
}

LevelScriptable* LevelManager::LoadLevelAsset(int number) {
  auto& resources = engine::World::Current().resources();
  std::string path = std::string(kLevelsFolder) + "/Level " + std::to_string(number);
  if (!resources.Exists(path)) return nullptr;
  return resources.Load<LevelScriptable>(path);
}

int LevelManager::WrappedLevelNumber(int stored, int total) {
  if (total <= 0) return 0;
  if (stored < 1) return 1;
  return ((stored - 1) % total) + 1;
}

LevelScriptable* LevelManager::GetLevel() {
  int n = PrefManager::GetLevel();
  if (n < 1) {
    // A damaged store: play the first level, and keep the number until the player moves on.
    engine::LogWarning("The stored level " + std::to_string(n) + " is below 1: level 1 is played");
    n = 1;
  }
  if (LevelScriptable* level = LoadLevelAsset(n)) return level;
  if (totalLevelCount <= 0) return nullptr;
  return LoadLevelAsset(WrappedLevelNumber(n, totalLevelCount));
}

void LevelManager::InitializeLevel() {
  if (!activeLevel || activeLevel->levelPrefab.empty()) return;
  engine::GameObject* instance = engine::Instantiate(activeLevel->levelPrefab.name);
  level = instance;
  if (!instance) return;
  if (auto* controller = instance->GetComponentInChildren<LevelControllerBase>(true))
    controller->SetActiveLevelScriptable(activeLevel);
}

}  // namespace Tandrel
