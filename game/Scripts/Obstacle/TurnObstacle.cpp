/*
 * Spins the bar by advancing a stored angle each frame and rebuilding its whole rotation from that
 * angle.
 */
#include "game/Scripts/Obstacle/TurnObstacle.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/time/time.h"

engine::Sequence TurnObstacle::Move() {
  if (isMoving) co_await engine::NextFrame{};
  isMoving = true;
  if (engine::Rigidbody* body = capsulebody.Get()) restLocal_ = body->transform().localRotation();
  for (;;) {
    if (engine::Rigidbody* body = capsulebody.Get()) {
      // 350 degrees plus a step of 20 wraps to 10, which keeps the angle small however long the
      // trap spins.
      spinDegrees_ = std::fmod(spinDegrees_ + rotationSpeed * engine::Time::deltaTime(), 360.0f);
      engine::Transform& bar = body->transform();
      // MoveRotation takes a world rotation, so the parent's rotation goes in front of the local
      // pose.
      const engine::Quat parent = bar.parent() ? bar.parent()->rotation() : engine::Quat{};
      body->MoveRotation(parent * restLocal_ * engine::Quat::AngleAxis(spinDegrees_, engine::Vec3::Forward()));
    }
    co_await engine::NextFrame{};
  }
}

void TurnObstacle::Rotate(bool shouldUpdateData) {
  ObstacleBase::Rotate(shouldUpdateData);
  rotationSpeed = -rotationSpeed;
}
