#pragma once
#include "engine/math/vec.h"
#include "game/Scripts/Chibi/ChibiBaseState.h"

namespace engine {
class Rigidbody;
}
namespace TandrelExtension {
class RagdollHelper;
}
class ChibiTriggerHandler;

// The ragdoll tumbling down through the trap field: the only time a chibi can be hurt.
class ChibiFallState : public ChibiBaseState {
 public:
  static constexpr float StartYPos = -6.63f;
  static constexpr float StuckThreshold = 1.0f;
  static constexpr float StuckDuration = 1.0f;
  static constexpr float ShakeForce = 100;
  static constexpr float ShakeDuration = 0.5f;
  static constexpr float StartForceMin = 30;
  static constexpr float StartForceMax = 50;
  static constexpr float DamageForceMin = 20;
  static constexpr float DamageForceMax = 30;
  static constexpr float GetUpForce = 25;
  static constexpr float GetUpDuration = 1.0f;
  static constexpr float GetUpFreeSwingDuration = 0.5f;
  static constexpr float BallForceMultiplier = 100;
  // Below this a body counts as landed without touching a floor.
  static constexpr float BottomBorder = 2 * StartYPos;
  // A body that gets no RestDrop lower for RestDuration has come to rest off the floor (on a trap,
  // wedged between two, jiggled about by shakes) and counts as landed on the floor nearest to it.
  // The shakes at 1, 1.5, 2 and 2.5 s get their chance to free it first; a body that is still falling
  // drops this far in a fraction of a second.
  static constexpr float RestDrop = 1.0f;
  static constexpr float RestDuration = 3.0f;

  ChibiFallState(ChibiStateMachine* stateMachine, PlayerAnimatorController* animController,
                 TandrelExtension::RagdollHelper* ragdollHelper, engine::Rigidbody* chibibody,
                 ChibiTriggerHandler* triggerHandler)
      : ChibiBaseState(stateMachine, animController),
        ragdollHelper(ragdollHelper),
        chibibody(chibibody),
        triggerHandler(triggerHandler) {}

  void Enter() override;
  void Tick(float deltaTime) override;
  void Exit() override;
  void OnTimer(int timerId) override;

  void OnFloorInteracted(engine::Vec3 position, bool isDead);
  void OnDamaged(bool isDead, bool shouldBounce);
  void AddForceWithDirection(engine::Vec3 direction);

  TandrelExtension::RagdollHelper* ragdollHelper = nullptr;
  engine::Rigidbody* chibibody = nullptr;
  ChibiTriggerHandler* triggerHandler = nullptr;
  bool isFalled = false;
  bool isStuck = false;
  float stuckTimer = 0;
  // The height the body has lingered above since restTimer began.
  float restHeight = 0;
  float restTimer = 0;

  // `position` at the get-up height, moved along the floor's length to lie over the floor.
  static engine::Vec3 NearestFloorPoint(engine::Vec3 position);

 private:
  enum Timer { kShakeOver = 1, kGetUpImpulse = 2, kBackToRoute = 3 };
  void Shake();
  void Impulse(engine::Vec3 impulse);
  bool TrackRest(float deltaTime);
  engine::Vec3 BodyPosition() const;
  bool handlersAttached_ = false;
  // Set when the fall ended at rest off the floor: the floor point to get up or die at.
  bool landedAtRest_ = false;
  engine::Vec3 restLanding_;
};
