#pragma once
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/physics/rigidbody.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

// A spinning trap: its kinematic bar turns about its own local z axis at constant speed, from
// creation on, also while dragged; every turn of the trap reverses the spin.
class TurnObstacle : public ObstacleBase {
 public:
  // The spinning bar, kinematic; configured.
  engine::Ref<engine::Rigidbody> capsulebody;
  // Degrees per second about the bar's local z axis; the sign is the direction.
  float rotationSpeed = 0;
  // The spin sequence has begun.
  bool isMoving = false;

  engine::Sequence Move() override;
  void Rotate(bool shouldUpdateData) override;

 private:
  // The bar's spin as an angle on top of its pose relative to its parent, so that a frame without a
  // physics step loses nothing and a turned or dragged trap carries the bar with it.
  float spinDegrees_ = 0;
  engine::Quat restLocal_;
};
