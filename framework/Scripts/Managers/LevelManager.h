#pragma once
#include <memory>

#include "engine/core/ref.h"
#include "framework/Scripts/LevelScriptable.h"
#include "framework/Scripts/ScriptableBase.h"

namespace engine {
class GameObject;
}

namespace Tandrel {

// Picks the current level's data and instantiates its template.
class LevelManager : public engine::CloneableAsset<LevelManager, ScriptableBase> {
 public:
  LevelScriptable* activeLevel = nullptr;
  engine::Ref<engine::GameObject> level;
  int totalLevelCount = 0;
  bool cloneLevelData = true;

  void Initialize() override;
  void SetLevel();
  int GetTotalLevelCount();
  LevelScriptable* GetLevel();
  void InitializeLevel();

  static constexpr const char* kLevelsFolder = "Levels";

  // The level asset a stored number falls back on when no asset carries it: counted round the
  // `total` assets, and level 1 for a number below 1. None without assets.
  static int WrappedLevelNumber(int stored, int total);

 private:
  LevelScriptable* LoadLevelAsset(int number);
  // The copy of the level data in play when cloneLevelData is set; replaced on every SetLevel.
  std::shared_ptr<LevelScriptable> levelCopy_;
};

}  // namespace Tandrel
