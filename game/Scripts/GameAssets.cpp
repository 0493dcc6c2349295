/*
 * Registers the readers that fill wave and money assets from JSON. Keys read with at() are
 * required and throw when absent, while those read with value() fall back to a default. Range
 * checks throw with the offending value in the message, so a bad asset is stopped while it is
 * being read.
 */
#include "game/Scripts/GameAssets.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/resources.h"
#include "framework/Scripts/FrameworkAssets.h"
#include "game/Scripts/LevelDataSO.h"
#include "game/Scripts/MoneyManager.h"

namespace {

int NonNegative(const nlohmann::json& j, const char* key, int fallback) {
  int value = j.value(key, fallback);
  if (value < 0) throw std::runtime_error(std::string(key) + " is negative (" + std::to_string(value) + ")");
  return value;
}

}  // namespace

void RegisterGameAssets(engine::AssetTypes& types) {
  types.Register<LevelDataSO>("LevelDataSO", [](const nlohmann::json& j, LevelDataSO& wave) {
    wave.chibiHealth = j.at("chibiHealth").get<int>();
    // Tested separately because NonNegative would turn a missing count into its fallback of 0.
    if (!j.contains("chibiCount")) throw std::runtime_error("chibiCount is missing");
    wave.chibiCount = NonNegative(j, "chibiCount", 0);
    if (j.contains("chibiMaterial")) wave.chibiMaterial = Tandrel::ReadMaterial(j.at("chibiMaterial"));
    return true;
  });
  types.Register<MoneyManager>("MoneyManager", [](const nlohmann::json& j, MoneyManager& money) {
    for (const nlohmann::json& row : j.value("obstacleCosts", nlohmann::json::array())) {
      ObstaclePrices price;
      int type = row.at("obstacleType").get<int>();
      // Checked before the cast, so only 0 to 6 can become an ObstacleType.
      if (type < 0 || type > 6) throw std::runtime_error("obstacleType " + std::to_string(type) + " is not a trap kind");
      price.obstacleType = static_cast<ObstacleType>(type);
      price.cost = NonNegative(row, "cost", 0);
      price.unlockCost = NonNegative(row, "unlockCost", 0);
      money.obstacleCosts.push_back(price);
    }
    money.damageMoneyMultiplier = j.at("damageMoneyMultiplier").get<int>();
    money.deathPrice = j.at("deathPrice").get<int>();
    // The two gold settings are optional, unlike the damage multiplier and death price above.
    money.goldLifeDuration = j.value("goldLifeDuration", 5.0f);
    money.goldSpawnFrequency = j.value("goldSpawnFrequency", 3);
    return true;
  });
}
