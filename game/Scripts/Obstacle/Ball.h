#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/sequence.h"

// The pooled ball of a ball thrower: flies, hurts and shoves every chibi it passes through, and goes
// back to its pool after its lifetime. Destroyed instead when the field is cleared.
class Ball : public engine::Component {
 public:
  static constexpr float kStillSpeed = 0.00001f;

  // Seconds of game time a thrown ball stays in play; configured on the template.
  float lifeDuration = 2;
  engine::Ref<engine::Rigidbody> ballbody;
  // Set by the thrower at each throw.
  float damageAmount = 0;
  bool shouldBounceAfterContact = false;

  void OnResetHappened();
  // Throw (direction as an impulse), lifetime, back to the pool. Runs as a child of the thrower's
  // sequence, so it stops with the thrower.
  engine::Sequence StartBall(engine::Vec3 direction, float damageAmount, bool shouldBounceAfterContact);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
