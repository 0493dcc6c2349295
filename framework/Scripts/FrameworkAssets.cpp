#include "framework/Scripts/FrameworkAssets.h"

#include <stdexcept>
#include <string>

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

engine::Color ReadColor(const nlohmann::json& j, const char* key, engine::Color fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  const std::string hex = it->get<std::string>();
  const bool wellFormed = (hex.size() == 7 || hex.size() == 9) && hex[0] == '#' &&
                          hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (!wellFormed) throw std::runtime_error(std::string(key) + " \"" + hex + "\" is not a colour");
  return engine::Color::FromHex(hex.c_str());
}

}  // namespace

engine::MaterialPtr ReadMaterial(const nlohmann::json& j) {
  if (j.is_string()) return engine::MakeMaterial(j.get<std::string>());
  auto material = engine::MakeMaterial(j.value("name", std::string("Material")), ReadColor(j, "color", engine::Color::White()));
  material->emissionColor = ReadColor(j, "emissionColor", engine::Color::Black());
  return material;
}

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
  types.Register<MaterialManager>("MaterialManager", [](const nlohmann::json& j, MaterialManager& m) {
    for (const nlohmann::json& e : j.value("chibiMaterials", nlohmann::json::array()))
      m.chibiMaterials.push_back({static_cast<ChibiMaterialTypes>(e.at("type").get<int>()), ReadMaterial(e.at("material"))});
    for (const nlohmann::json& e : j.value("obstacleMaterials", nlohmann::json::array()))
      m.obstacleMaterials.push_back(
          {static_cast<ObstacleMaterialTypes>(e.at("type").get<int>()), ReadMaterial(e.at("material"))});
    return true;
  });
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
