/*
 * Moves a spike body along an arc between two markers, one sequence per stroke, each stroke
 * starting the next in the opposite direction. The Located event starts the strokes; the Dragging
 * event replaces them with a loop that moves the spike to firstPos every frame until isChaseActive
 * is cleared. moveRoutine has to hold the current stroke, because both switches stop it through
 * that handle.
 */
#include "game/Scripts/Obstacle/SpikeObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"

void SpikeObstacle::OnEnable() {
  ObstacleBase::OnEnable();
  OnObstacleDragging.Add(this, &SpikeObstacle::OnObstacleDrag);
  OnObstacleLocated.Add(this, &SpikeObstacle::OnObstacleLocate);
}

void SpikeObstacle::OnDisable() {
  OnObstacleDragging.Remove(this, &SpikeObstacle::OnObstacleDrag);
  OnObstacleLocated.Remove(this, &SpikeObstacle::OnObstacleLocate);
  ObstacleBase::OnDisable();
}

void SpikeObstacle::OnObstacleLocate() {
  isChaseActive = false;
  StartMovement();
}

void SpikeObstacle::StartMovement() {
  if (moveRoutine.IsRunning()) StopSequence(moveRoutine);
  moveRoutine = StartSequence(MoveRoutine(firstPos, targetPos, moveDuration));
}

void SpikeObstacle::StartChase() {
  if (isChaseActive) return;
  isChaseActive = true;
  StopSequence(moveRoutine);
  StartSequence(ChaseRoutine());
}

void SpikeObstacle::MoveSpike(engine::Vec3 position) {
  if (engine::Rigidbody* body = spikebody.Get()) body->MovePosition(position);
}

engine::Vec3 SpikeObstacle::Slerp(engine::Vec3 from, engine::Vec3 to, float t) {
  const float fromLength = from.Length();
  const float toLength = to.Length();
  constexpr float kTiny = 1e-6f;
  // A vector of no length has no direction to turn from, so the points are blended in a straight
  // line.
  if (fromLength < kTiny || toLength < kTiny) return engine::Vec3::Lerp(from, to, t);
  const engine::Vec3 a = from / fromLength;
  const engine::Vec3 b = to / toLength;
  // Rounding can push the dot product just past 1, where acos gives NaN.
  const float cosine = std::clamp(engine::Vec3::Dot(a, b), -1.0f, 1.0f);
  const float angle = std::acos(cosine);
  // The part of b at right angles to a. From (2, 0, 0) to (0, 4, 0) at t 0.5, the turn is 45
  // degrees and the length 3, giving about (2.12, 2.12, 0).
  engine::Vec3 across = b - a * cosine;
  const float acrossLength = across.Length();
  if (acrossLength < kTiny) {
    // Same direction: only the length changes. Opposite: turn about any perpendicular axis.
    if (cosine > 0) return a * engine::math::Lerp(fromLength, toLength, t);
    // A cross product of parallel vectors vanishes, so Up takes over when a lies close to the x
    // axis.
    across = std::fabs(a.x) < 0.9f ? engine::Vec3::Cross(a, engine::Vec3::Right()) : engine::Vec3::Cross(a, engine::Vec3::Up());
  }
  across = across.Normalized();
  const float turned = angle * t;
  return (a * std::cos(turned) + across * std::sin(turned)) * engine::math::Lerp(fromLength, toLength, t);
}

engine::Sequence SpikeObstacle::MoveRoutine(engine::Ref<engine::Transform> startPosition,
                                            engine::Ref<engine::Transform> targetPosition, float duration) {
  if (!startPosition || !targetPosition) co_return;
  float elapsed = 0;
  MoveSpike(startPosition->position());
  while (elapsed < duration) {
    if (!startPosition || !targetPosition) co_return;
    MoveSpike(Slerp(startPosition->position(), targetPosition->position(), elapsed / duration));
    elapsed += engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  if (!targetPosition) co_return;
  // The loop ends before it draws a ratio of 1, so the end point is set here. A duration of 0
  // skips the loop and its division.
  MoveSpike(targetPosition->position());
  co_await engine::WaitSeconds{kRestSeconds};
  moveRoutine = StartSequence(MoveRoutine(targetPosition, startPosition, duration));
}

engine::Sequence SpikeObstacle::ChaseRoutine() {
  while (isChaseActive) {
    if (engine::Transform* rest = firstPos.Get()) MoveSpike(rest->position());
    co_await engine::NextFrame{};
  }
}
