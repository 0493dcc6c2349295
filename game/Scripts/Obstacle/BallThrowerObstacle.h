#pragma once
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/time/sequence.h"
#include "game/Scripts/Obstacle/Ball.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

// Throws one pooled ball at a time along its own up axis; the next one when the last one's lifetime ends.
class BallThrowerObstacle : public ObstacleBase {
 public:
  static constexpr float kFirstThrowDelay = 0.5f;

  // Where balls appear; configured.
  engine::Ref<engine::Transform> spawnPosition;
  // Size of the launch impulse; configured.
  float forcePower = 0;
  // The ball in flight.
  engine::Ref<Ball> currentBall;

  // The ball in flight goes back to its pool at once: the sequence that would return it dies with the thrower.
  void OnRecycle() override;

 protected:
  void Start() override;

 private:
  engine::Sequence SpawnRoutine();
};
