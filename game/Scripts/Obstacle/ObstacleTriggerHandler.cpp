#include "game/Scripts/Obstacle/ObstacleTriggerHandler.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/Scripts/Chibi/Health.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"

void ObstacleTriggerHandler::OnTriggerEnter(engine::Collider& other) {
  // Balls, the floor, other traps and the chibi's bones carry no Health.
  Health* health = other.gameObject().GetComponent<Health>();
  if (!health || !obstacleData) return;
  health->TakeDamage(obstacleData->damageAmount, obstacleData->shouldBounceAfterContact, obstacleData->obstacleType);
  OnChibiEnter();
}
