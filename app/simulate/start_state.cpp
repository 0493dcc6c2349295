/*
 * Prepares the data folder that a worker's game will open. Files from the game before are copied
 * in first, then a World is opened on the folder, the preferences and the save record are changed
 * through the game's classes, and Commit writes the preferences. The order matters, because a
 * later copy would overwrite those changes.
 */
#include "app/simulate/start_state.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "engine/core/world.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Obstacle/GameDataController.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrefsFile = "prefs.sqlite";

// A missing source counts as success and leaves the target absent; only a copy that fails is an
// error.
bool CopyIfThere(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::exists(from, ec)) return true;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "trapfall simulate: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
  return !ec;
}

}  // namespace

bool WriteStartState(const fs::path& dataDir, int level, const std::optional<fs::path>& after,
                     const std::optional<fs::path>& resources) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "trapfall simulate: cannot make %s: %s\n", dataDir.c_str(), ec.message().c_str());
    return false;
  }
  Tandrel::DataManager dataManager;
  const std::string gameDataFile =
      Tandrel::DataManager::FileNameOf({}, Tandrel::RecordTypeName<GameData>());
  if (after && !(CopyIfThere(*after / kPrefsFile, dataDir / kPrefsFile) &&
                 CopyIfThere(*after / gameDataFile, dataDir / gameDataFile)))
    return false;

  engine::WorldConfig config;
  config.dataDir = dataDir;
  if (resources) config.resourcesDir = *resources;
  engine::World world(config);
  Tandrel::PrefManager::SetLevel(level);
  // A fresh start needs nothing but the level, so no save file is written.
  if (!after) return world.prefs().Commit();

  // What the Next button does after a win: the next level, the start money, the field emptied.
  Tandrel::PrefManager::SetByPass(true);
  Tandrel::PrefManager::SetMoney(GameDataController::kStartGold);
  // With no saved record, or an empty list, the default GameData is used. Otherwise the first
  // record is kept whole except for its placed obstacles.
  GameData data;
  if (std::optional<std::vector<GameData>> saved = dataManager.ReadJson<GameData>(); saved && !saved->empty())
    data = saved->front();
  data.obstacleDatas.clear();
  return dataManager.WriteJson(data) && world.prefs().Commit();
}

}  // namespace app::simulate
