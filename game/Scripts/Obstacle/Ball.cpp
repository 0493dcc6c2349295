/*
 * Runs one throw of a pooled ball, from impulse to return, and passes damage and a push direction
 * to whatever Health it touches on the way. StartBall stores the damage settings before it applies
 * the force, since OnTriggerEnter reads them on contact.
 */
#include "game/Scripts/Obstacle/Ball.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "framework/Scripts/ActionManager.h"
#include "game/Scripts/Chibi/Health.h"

using Tandrel::ActionManager;

void Ball::Awake() { ballbody = GetComponent<engine::Rigidbody>(); }

// Bound to being enabled, so a disabled ball is not destroyed by a reset.
void Ball::OnEnable() { ActionManager::OnResetHappened.Add(this, &Ball::OnResetHappened); }

void Ball::OnDisable() { ActionManager::OnResetHappened.Remove(this, &Ball::OnResetHappened); }

void Ball::OnResetHappened() { engine::Destroy(&gameObject()); }

engine::Sequence Ball::StartBall(engine::Vec3 direction, float damage, bool shouldBounce) {
  // The ball can be destroyed during the wait, so after it members are reached only through this
  // reference.
  engine::Ref<Ball> self(this);
  damageAmount = damage;
  shouldBounceAfterContact = shouldBounce;
  if (engine::Rigidbody* body = ballbody.Get()) body->AddForce(direction, engine::ForceMode::Impulse);
  co_await engine::WaitSeconds{lifeDuration};
  // Destroyed by a field clearing, or already given back by its thrower: nothing to return.
  Ball* ball = self.Get();
  if (!ball || ball->gameObject().destroyPending() || !ball->gameObject().activeSelf()) co_return;
  // Stopped before it is pooled, or the next impulse would add to the old speed.
  if (engine::Rigidbody* body = ball->ballbody.Get()) body->SetVelocity({});
  ActionManager::ReturnItemToPool(&ball->gameObject(), Tandrel::PoolType::Ball);
}

void Ball::OnTriggerEnter(engine::Collider& other) {
  Health* health = other.gameObject().GetComponent<Health>();
  if (!health) return;
  // Only ball throwers throw balls.
  health->TakeDamage(damageAmount, shouldBounceAfterContact, ObstacleType::BallThrower);
  engine::Vec3 direction;
  if (engine::Rigidbody* body = ballbody.Get()) {
    const engine::Vec3 velocity = body->velocity();
    const float speed = velocity.Length();
    // Reduced to length 1, so the shove carries direction and not speed: velocity (3, 4, 0) gives
    // (0.6, 0.8, 0). The threshold keeps a still ball from dividing by zero.
    if (speed > kStillSpeed) direction = velocity / speed;
  }
  if (health->OnBallInteracted) health->OnBallInteracted(direction);
}
