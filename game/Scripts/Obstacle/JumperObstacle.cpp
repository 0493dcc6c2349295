/*
 * Plays the bounce as three y-scale tweens in one sequence: compress, overshoot, settle. While the
 * sequence runs, each update moves the platform's kinematic body to the marker on top of the coil,
 * so physics sees a moving body.
 */
#include "game/Scripts/Obstacle/JumperObstacle.h"

#include "engine/tween/tween.h"

void JumperObstacle::Start() {
  // The last tween of a bounce returns the coil to this scale, so it is read before any bounce can
  // change it.
  if (engine::Transform* coil = spiralParent.Get()) firstScale = coil->localScale().y;
  if (engine::Rigidbody* body = followerRb.Get()) body->SetIsKinematic(true);
}

void JumperObstacle::StartBounce() {
  if (scaleSequence.IsActive()) return;
  engine::Transform* coil = spiralParent.Get();
  if (!coil) return;
  scaleSequence = engine::Tween::Sequence();
  scaleSequence.Append(engine::Tween::ScaleY(*coil, minScaleValue, backStrainDuration).SetEase(ease))
      .Append(engine::Tween::ScaleY(*coil, maxScaleValue, fowardStrainDuration).SetEase(ease))
      .Append(engine::Tween::ScaleY(*coil, firstScale, normalizeDuration).SetEase(ease))
      .OnUpdate([this] { UpdateFollowerPositionWithRigidbody(); })
      .OnComplete([this] {
        UpdateFollowerPositionWithRigidbody();
        scaleSequence = {};
      })
      .SetLink(this);
}

void JumperObstacle::UpdateFollowerPositionWithRigidbody() {
  engine::Rigidbody* body = followerRb.Get();
  engine::Transform* top = topPoint.Get();
  if (body && top) body->MovePosition(top->position());
}
