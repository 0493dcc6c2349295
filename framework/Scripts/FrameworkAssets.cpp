#include "framework/Scripts/FrameworkAssets.h"

#include <nlohmann/json.hpp>

#include "engine/platform/resources.h"
#include "framework/Scripts/LevelScriptable.h"
#include "framework/Scripts/Managers/AudioManager.h"
#include "framework/Scripts/Managers/ColorManager.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/Managers/MaterialManager.h"
#include "framework/Scripts/Managers/ParticleManager.h"
#include "framework/Scripts/Managers/PrefabManager.h"
#include "framework/Scripts/Managers/SpriteManager.h"
#include "framework/Scripts/Managers/SystemControlManager.h"

namespace Tandrel {
namespace {

template <class T>
void RegisterPlain(engine::AssetTypes& types, const char* name) {
  types.Register<T>(name, [](const nlohmann::json&, T&) { return true; });
}

}  // namespace

void RegisterFrameworkAssets(engine::AssetTypes& types) {
  types.Register<LevelManager>("LevelManager", [](const nlohmann::json& j, LevelManager& m) {
    m.cloneLevelData = j.value("cloneLevelData", true);
    return true;
  });
  types.Register<LevelScriptable>("LevelScriptable", [](const nlohmann::json& j, LevelScriptable& level) {
    level.levelPrefab.name = j.value("levelPrefab", std::string());
    return true;
  });
  RegisterPlain<SystemControlManager>(types, "SystemControlManager");
  RegisterPlain<ColorManager>(types, "ColorManager");
  RegisterPlain<SpriteManager>(types, "SpriteManager");
  RegisterPlain<ParticleManager>(types, "ParticleManager");
  RegisterPlain<MaterialManager>(types, "MaterialManager");
  RegisterPlain<AudioManager>(types, "AudioManager");
  types.Register<DataManager>("DataManager", [](const nlohmann::json& j, DataManager& m) {
    m.PASSWORD = j.value("PASSWORD", m.PASSWORD);
    return true;
  });
  types.Register<PrefabManager>("PrefabManager", [](const nlohmann::json& j, PrefabManager& m) {
    auto list = j.find("obstaclePrefabs");
    if (list == j.end()) return true;
    if (!list->is_array()) return false;
    for (const nlohmann::json& entry : *list) {
      ObstaclePrefab prefab;
      prefab.type = static_cast<ObstacleType>(entry.at("type").get<int32_t>());
      prefab.obstaclePrefab.name = entry.value("obstaclePrefab", std::string());
      m.obstaclePrefabs.push_back(std::move(prefab));
    }
    return true;
  });
}

}  // namespace Tandrel
