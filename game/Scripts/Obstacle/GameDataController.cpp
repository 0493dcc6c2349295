#include "game/Scripts/Obstacle/GameDataController.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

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

void GameDataController::Start() {
  // The toast display installs itself when created, so it listens by now.
  engine::DataFolder& folder = engine::World::Current().dataFolder();
  if (folder.SavingOff() && ActionManager::ShowToastMessage && folder.TakeSavingOffNotice())
    ActionManager::ShowToastMessage(kCannotSaveToast);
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
    StoreFreshRecord();
    FinishPendingLevelChange();
    return;
  }
  std::optional<std::vector<GameData>> saved = dataManager->ReadJson<GameData>();
  if (saved && !saved->empty()) {
    gameData = std::move(saved->front());
    engine::CappedLog skipped(engine::LogLevel::Error);
    DropAbsurdRecords(gameData, skipped);
    skipped.Finish("damaged saved records were skipped");
    FinishPendingLevelChange();
    return;
  }
  StartFresh();
  if (saved) {
    StoreFreshRecord();
    FinishPendingLevelChange();
    return;
  }
  const std::string fileName = Tandrel::DataManager::FileNameOf({}, Tandrel::RecordTypeName<GameData>());
  if (dataManager->lastReadStatus == Tandrel::DataManager::ReadStatus::DamagedNoCopy) {
    // Nothing could keep the player's bytes: they stay as they are, and nothing is written over them.
    keepUnreadableSave_ = true;
    engine::LogError("The saved trap layout \"" + fileName +
                     "\" could not be read nor copied; it is left in place and this layout is not saved");
    return;
  }
  // The reader has said what was wrong and where it kept the copy (".corrupt-N"), one line per
  // damaged file; empty text reads like no file. The fresh record takes its place.
  StoreFreshRecord();
}

// The fresh record goes to disk at once, after the money it gave: the start money is given once,
// not again at every start until the first trap is placed. Money that could not be stored keeps
// the record off the disk, so the next start gives it again rather than never.
void GameDataController::StoreFreshRecord() {
  if (Tandrel::PrefManager::Save()) WriteLayout();
}

void GameDataController::WriteData() { WriteLayout(); }

bool GameDataController::WriteLayout() {
  if (!dataManager || keepUnreadableSave_) return false;
  if (writtenKnown_ && gameData == written_) return true;
  writtenKnown_ = dataManager->WriteJson(gameData);
  if (writtenKnown_) written_ = gameData;
  return writtenKnown_;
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

// Moving on is one step on disk: the raised level, the money and a note that the layout is to be
// emptied are stored together, then the empty layout is written and the note dropped. A game killed
// in between finds the note at the next start and empties the layout then.
void GameDataController::PrepareDataForNextLevel() {
  gameData.obstacleDatas.clear();
  layoutClearPending_ = true;
}

void GameDataController::OnNextLevelButtonPresssed() {
  Tandrel::PrefManager::SetMoney(startGold);
  if (!layoutClearPending_) return;
  layoutClearPending_ = false;
  Tandrel::PrefManager::SetLayoutClearPending(true);
  if (!Tandrel::PrefManager::Save()) {
    // The level is not on disk yet, so the old layout still belongs with the stored one; the note
    // goes with the level whenever it is stored, and the layout is emptied after it.
    engine::LogWarning("The next level could not be stored yet; the trap layout is emptied once it is");
    return;
  }
  if (WriteLayout()) Tandrel::PrefManager::SetLayoutClearPending(false);
}

void GameDataController::OnDestroy() {
  // Cleared for a next level that never came: the layout on disk is still the level's own.
  layoutClearPending_ = false;
}

void GameDataController::FinishPendingLevelChange() {
  if (!Tandrel::PrefManager::IsLayoutClearPending()) return;
  // The note must be on disk before the layout it speaks of changes.
  if (!Tandrel::PrefManager::Save()) return;
  if (!gameData.obstacleDatas.empty()) {
    // The level was raised, but the game stopped before the emptied layout reached the disk.
    engine::LogInfo("The trap layout of the level before is emptied: the game stopped while moving on");
    gameData.obstacleDatas.clear();
    if (!WriteLayout()) return;
  }
  Tandrel::PrefManager::SetLayoutClearPending(false);
}
