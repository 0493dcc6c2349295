#include "game/Scripts/Obstacle/GameDataController.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"

using Tandrel::ActionManager;

void GameDataController::Awake() {
  if (!dataManager)
    if (auto* registry = Tandrel::TandrelManagers::Instance()) dataManager = registry->DataManager();
  ActionManager::GameData.Set(this, &GameDataController::GetGameData);
  ActionManager::OnGameDataUpdated.Add(this, &GameDataController::WriteData);
  ActionManager::OnObstacleAdded.Add(this, &GameDataController::OnObstacleAdded);
  ActionManager::OnObstacleRemoved.Add(this, &GameDataController::OnObstacleRemoved);
  ActionManager::OnObstacleTurned.Add(this, &GameDataController::OnObstacleTurned);
  ActionManager::OnObstacleButtonUnlocked.Add(this, &GameDataController::OnObstacleButtonUnlocked);
  ActionManager::PrepareDataForNextLevel.Add(this, &GameDataController::PrepareDataForNextLevel);
  ActionManager::OnNextLevelButtonPresssed.Add(this, &GameDataController::OnNextLevelButtonPresssed);
  ReadData();
}

void GameDataController::StartFresh() {
  gameData = GameData{};
  Tandrel::PrefManager::ChangeMoney(startGold);
}

void GameDataController::ReadData() {
  if (!dataManager) {
    engine::LogError("GameDataController has no DataManager: the trap layout is neither read nor saved");
    StartFresh();
    return;
  }
  if (!dataManager->HasJSONData<GameData>()) {
    StartFresh();
    return;
  }
  std::optional<std::vector<GameData>> saved = dataManager->ReadJson<GameData>();
  if (saved && !saved->empty()) {
    gameData = std::move(saved->front());
    return;
  }
  StartFresh();
  if (saved) return;
  // Empty text reads like no file. Anything else could not be read: the reader has kept it aside as
  // ".corrupt", and the fresh record replaces it at once so that the start money is given once for it.
  const std::string fileName = Tandrel::DataManager::FileNameOf({}, Tandrel::RecordTypeName<GameData>());
  std::optional<std::string> text = engine::World::Current().dataFolder().ReadFile(fileName);
  const bool blank = !text || std::all_of(text->begin(), text->end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
  if (blank) return;
  engine::LogError("The saved trap layout \"" + fileName + "\" could not be read; a fresh one is started");
  WriteData();
}

void GameDataController::WriteData() {
  if (dataManager) dataManager->WriteJson(gameData);
}

void GameDataController::OnObstacleAdded(const ObstacleData& newObstacle) {
  const auto sameCell = [&](const ObstacleData& d) { return d.gridId == newObstacle.gridId; };
  if (std::any_of(gameData.obstacleDatas.begin(), gameData.obstacleDatas.end(), sameCell)) return;
  gameData.obstacleDatas.push_back(newObstacle);
  ActionManager::OnGameDataUpdated();
}

void GameDataController::OnObstacleRemoved(int gridId) {
  std::erase_if(gameData.obstacleDatas, [gridId](const ObstacleData& d) { return d.gridId == gridId; });
  ActionManager::OnGameDataUpdated();
}

void GameDataController::OnObstacleTurned(const ObstacleData& data, bool isTurned) {
  // Copied first: the record may be one of ours.
  ObstacleData turned = data;
  turned.isTurned = isTurned;
  OnObstacleRemoved(turned.gridId);
  OnObstacleAdded(turned);
  ActionManager::OnGameDataUpdated();
}

void GameDataController::OnObstacleButtonUnlocked(ObstacleType type) {
  gameData.unlockedTypes.push_back(type);
  ActionManager::OnGameDataUpdated();
}

void GameDataController::PrepareDataForNextLevel() {
  gameData.obstacleDatas.clear();
  ActionManager::OnGameDataUpdated();
}

void GameDataController::OnNextLevelButtonPresssed() { Tandrel::PrefManager::SetMoney(startGold); }
