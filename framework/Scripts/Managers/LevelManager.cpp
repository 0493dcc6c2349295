#include "framework/Scripts/Managers/LevelManager.h"

#include <string>

#include "engine/core/world.h"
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
  return static_cast<int>(engine::World::Current().resources().LoadAll<LevelScriptable>(kLevelsFolder).size());
}

LevelScriptable* LevelManager::LoadLevelAsset(int number) {
  auto& resources = engine::World::Current().resources();
  std::string path = std::string(kLevelsFolder) + "/Level " + std::to_string(number);
  if (!resources.Exists(path)) return nullptr;
  return resources.Load<LevelScriptable>(path);
}

LevelScriptable* LevelManager::GetLevel() {
  int n = PrefManager::GetLevel();
  if (LevelScriptable* level = LoadLevelAsset(n)) return level;
  if (totalLevelCount <= 0) return nullptr;
  // The remainder takes the sign of the dividend, as the stored number keeps counting up.
  int m = ((n - 1) % totalLevelCount) + 1;
  return LoadLevelAsset(m);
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
