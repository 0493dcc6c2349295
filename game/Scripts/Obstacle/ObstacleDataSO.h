#pragma once
#include <string>

#include "engine/platform/resources.h"
#include "framework/Scripts/Enums.h"

// The data of one trap kind ("Obstacles/<Kind>"): what its button shows and what a contact does.
class ObstacleDataSO : public engine::CloneableAsset<ObstacleDataSO> {
 public:
  ObstacleType obstacleType = ObstacleType::Spike;
  // Sprite names of the buy button and of the locked button.
  std::string obstacleImage;
  std::string lockImage;
  std::string obstacleName;
  // Health taken from a chibi per contact.
  float damageAmount = 0;
  // Passed with the damage; the chibi decides what a bounce is.
  bool shouldBounceAfterContact = false;
};

namespace engine {
class AssetTypes;
}

// Makes "ObstacleDataSO" known to the resources. Refused: an unknown kind, a negative damage.
void RegisterObstacleAssets(engine::AssetTypes& types);

// Whether the number names one of the seven kinds (files may hold anything).
bool IsKnownObstacleType(ObstacleType type);
