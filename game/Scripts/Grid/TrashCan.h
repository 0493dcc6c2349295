#pragma once
#include <functional>

#include "engine/core/component.h"

class MoneyManager;
class ObstacleBase;

// Sells a trap dropped on it for its full buy price and deletes it.
class TrashCan : public engine::Component {
 public:
  static constexpr float kGhostRange = 1;

  // Taken from the registry before the first frame; an asset.
  MoneyManager* moneyManager = nullptr;

  void OnObstacleRealased(ObstacleBase* obstacle, const std::function<void()>& callback);

 protected:
  void Start() override;
};
