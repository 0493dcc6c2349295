/*
 * Reads a trap kind's data from JSON and checks it: a missing or invalid kind or damage throws,
 * while the other fields have defaults when absent.
 */
#include "game/Scripts/Obstacle/ObstacleDataSO.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

bool IsKnownObstacleType(ObstacleType type) {
  const auto value = static_cast<int32_t>(type);
  // Relies on Spike and Turn being the lowest and highest kinds; one added outside that range
  // counts as unknown.
  return value >= static_cast<int32_t>(ObstacleType::Spike) && value <= static_cast<int32_t>(ObstacleType::Turn);
}

void RegisterObstacleAssets(engine::AssetTypes& types) {
  types.Register<ObstacleDataSO>("ObstacleDataSO", [](const nlohmann::json& j, ObstacleDataSO& data) {
    const nlohmann::json& type = j.at("obstacleType");
    // The conversion below would cut 2.7 down to 2, so fractions are refused first.
    if (!type.is_number_integer()) throw std::runtime_error("obstacleType must be a whole number");
    data.obstacleType = static_cast<ObstacleType>(type.get<int32_t>());
    if (!IsKnownObstacleType(data.obstacleType))
      throw std::runtime_error("obstacleType " + std::to_string(type.get<int32_t>()) + " is not a trap kind");
    data.obstacleName = j.value("obstacleName", std::string());
    data.obstacleImage = j.value("obstacleImage", std::string());
    data.lockImage = j.value("lockImage", std::string());
    data.damageAmount = j.at("damageAmount").get<float>();
    // NaN is not less than 0, so the finite check is what catches it.
    if (!std::isfinite(data.damageAmount) || data.damageAmount < 0)
      throw std::runtime_error("damageAmount must be a number of at least 0");
    data.shouldBounceAfterContact = j.value("shouldBounceAfterContact", false);
    return true;
  });
}
