/*
 * Drives one motion per component, chosen by its movement type when Start runs. Start settles the
 * delay first, because the tween builders read it, then starts the motion and finally sets the
 * kinematic state of the body, if there is one. Most motions are endless tweens configured through
 * Endless; the rigidbody variant instead sets a velocity and clears it after a timed call. The
 * tweens carry the component's hash code as their identifier, which is how KillTweens finds them.
 */
#include "framework/Extensions/TweenController.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/delay.h"
#include "engine/tween/tween.h"

namespace TandrelExtension {

using engine::Tween;
using engine::UpdateMode;
using engine::Vec3;

Vec3 DirectionVector(MovementDirection direction) {
  switch (direction) {
    case MovementDirection::Up: return {0, 1, 0};
    case MovementDirection::Down: return {0, -1, 0};
    case MovementDirection::Right: return {1, 0, 0};
    case MovementDirection::Left: return {-1, 0, 0};
    case MovementDirection::Forth: return {0, 0, 1};
    case MovementDirection::Back: return {0, 0, -1};
  }
  return {};
}

Vec3 AxisVector(RotationAxis axis) {
  switch (axis) {
    case RotationAxis::X: return {1, 0, 0};
    case RotationAxis::Y: return {0, 1, 0};
    case RotationAxis::Z: return {0, 0, 1};
  }
  return {};
}

// The settings every endless motion shares: its ease, start delay, loops, clock and identifier.
engine::TweenHandle& TweenController::Endless(engine::TweenHandle& tween, engine::LoopType loops, float overshoot) {
  // The identifier must stay the one KillTweens passes, or the motion could no longer be stopped
  // through it.
  return tween.SetEase(ease, overshoot)
      .SetDelay(delay)
      .SetLoops(-1, loops)
      .SetUpdate(UpdateMode::FixedUnscaled)
      .SetId(HashCode())
      .SetLink(this);
}

// Clears the random flag too, since Start would otherwise overwrite this delay. The value is read
// while Start builds the motion, so it has to be set before then.
void TweenController::SetDelayTime(float delayTime) {
  delay = delayTime;
  randomDelay = false;
}

void TweenController::KillTweens() { Tween::Kill(HashCode()); }

void TweenController::Start() {
  if (randomDelay) delay = engine::World::Current().random().Range(randomDelayLimits.x, randomDelayLimits.y);
  switch (type) {
    case MovementType::BasicMovement:
      if (isRigidbodyMovementActive) StartRigidbodyMovement();
      else StartBasicMovement();
      break;
    case MovementType::Circular: StartCircular(); break;
    case MovementType::Oscillation: StartOscillation(); break;
    case MovementType::Slice: StartSlice(); break;
    case MovementType::Scale: StartScale(); break;
  }
  // Runs for every movement type, so a body assigned to a purely tweened motion becomes kinematic
  // unless the rigidbody flag is set.
  if (engine::Rigidbody* body = moverBody.Get()) body->SetIsKinematic(!isRigidbodyMovementActive);
}

void TweenController::StartBasicMovement() {
  Vec3 d = DirectionVector(movementDirection);
  engine::Transform& t = transform();
  // Starting one range back centres the swing on the original place. With range 3 and no parent, x
  // = 10 moves to 7 and swings to 13; without symmetry it swings from 10 to 16.
  if (symmetrical) t.SetPosition(t.position() - d * movementRange);
  engine::TweenHandle tween = Tween::MoveLocal(t, d * (2 * movementRange), tweenTime);
  Endless(tween.SetRelative(), engine::LoopType::Yoyo);
}

void TweenController::StartRigidbodyMovement() {
  engine::Rigidbody* body = moverBody.Get();
  if (!body) return;
  Vec3 d = DirectionVector(movementDirection);
  if (symmetrical) body->MovePosition(body->transform().position() - d * movementRange);
  Vec3 v;
  // The heading comes from the target's position, not from movementDirection, which only serves
  // the symmetrical shift. A target closer than 0.00001 is not normalised, as its direction would
  // be meaningless.
  if (engine::Transform* target = dirTransform.Get()) {
    Vec3 towards = target->position() - transform().position();
    if (towards.Length() >= 0.00001f) v = towards.Normalized();
  }
  body->SetVelocity(v * movementRange);
  // The delayed call holds a weak reference, so a body destroyed within tweenTime is skipped.
  engine::Ref<engine::Rigidbody> bodyRef(body);
  engine::DelayedCall(tweenTime, [bodyRef] {
    if (engine::Rigidbody* b = bodyRef.Get()) b->SetVelocity({});
  }, this);
}

void TweenController::StartCircular() {
  engine::TweenHandle tween =
      Tween::RotateLocal(transform(), AxisVector(rotationAxis) * rotationSpeed, tweenTime, engine::RotateMode::Euler);
  // Incremental loops continue from where the last one ended: at the default 30 degrees the turn
  // goes 30, 60, 90 and so on.
  Endless(tween.SetRelative(), engine::LoopType::Incremental);
}

void TweenController::StartOscillation() {
  Vec3 axis = AxisVector(rotationAxis);
  engine::Ref<TweenController> self(this);
  // A lead-in from rest to +maxDegree takes half the time, as it covers half the arc. Its
  // completion starts the endless swing between +maxDegree and -maxDegree; from zero with the
  // defaults, that is 45 degrees in 0.5, then 90 in each 1. The start delay belongs to the lead-in
  // alone.
  Tween::RotateLocal(transform(), axis * maxDegree, tweenTime / 2, engine::RotateMode::Euler)
      .SetDelay(delay)
      .SetId(HashCode())
      .SetLink(this)
      .OnComplete([self, axis] {
        TweenController* c = self.Get();
        if (!c) return;
        Tween::RotateLocal(c->transform(), axis * -c->maxDegree, c->tweenTime, engine::RotateMode::Euler)
            .SetEase(c->ease)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetUpdate(UpdateMode::FixedUnscaled)
            .SetId(c->HashCode())
            .SetLink(c);
      });
}

void TweenController::StartSlice() {
  engine::TweenHandle tween =
      Tween::RotateLocal(transform(), AxisVector(rotationAxis) * maxDegree, tweenTime, engine::RotateMode::Euler);
  // Not relative, unlike the circular motion: maxDegree is the local angle to reach, and Yoyo
  // returns to the starting rotation.
  Endless(tween, engine::LoopType::Yoyo, 1.0f);
}

void TweenController::StartScale() {
  engine::TweenHandle tween = Tween::Scale(transform(), scale, tweenTime);
  Endless(tween, engine::LoopType::Yoyo);
}

}  // namespace TandrelExtension
