#pragma once
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/sequence.h"
#include "engine/tween/tween_handle.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

// A thrusting trap: drives its kinematic spike back and forth between two markers, resting 0.3 s
// at each end; held retracted at its rest marker while the trap is dragged.
class SpikeObstacle : public ObstacleBase {
 public:
  static constexpr float kRestSeconds = 0.3f;

  // The rest end of the stroke and the other end; children of the obstacle so they follow drags.
  engine::Ref<engine::Transform> firstPos;
  engine::Ref<engine::Transform> targetPos;
  // The moving spike, kinematic.
  engine::Ref<engine::Rigidbody> spikebody;
  // Seconds of game time per stroke.
  float moveDuration = 2;
  // Declared; no behaviour attached.
  engine::TweenHandle moveTween;
  engine::SequenceHandle moveRoutine;
  bool isChaseActive = false;

  void OnObstacleLocate();
  void StartMovement();
  void OnObstacleDrag() { StartChase(); }
  void StartChase();

  // Between the two positions taken as vectors from the world origin: the direction turns
  // uniformly, the length changes linearly.
  static engine::Vec3 Slerp(engine::Vec3 from, engine::Vec3 to, float t);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Sequence MoveRoutine(engine::Ref<engine::Transform> startPosition, engine::Ref<engine::Transform> targetPosition,
                               float duration);
  engine::Sequence ChaseRoutine();
  void MoveSpike(engine::Vec3 position);
};
