#pragma once
#include "engine/core/component.h"
#include "framework/Scripts/Delegates.h"
#include "game/Scripts/Obstacle/IObstacleTriggerHandler.h"

// The contact volume of a trap: every chibi hit volume that enters it takes the kind's damage.
// Sits on an object whose only collider is the trigger, so that no other collider reports through it.
class ObstacleTriggerHandler : public engine::Component, public IObstacleTriggerHandler {
 public:
  // Set by the owning obstacle when it is created; an asset, it outlives the scene.
  ObstacleDataSO* obstacleData = nullptr;
  // After each damaging contact.
  Tandrel::Event<> OnChibiEnter;

  void Init(ObstacleDataSO* data) override { obstacleData = data; }

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};
