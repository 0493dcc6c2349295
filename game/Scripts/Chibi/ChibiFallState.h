/*
 * Declares the fall state with the forces, times and heights that tune it. Each fall needs a new
 * instance, because isFalled, isStuck and stuckTimer start fresh at construction and Enter does
 * not reset them.
 */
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
  // Height the root gets when a live chibi returns to the route. BottomBorder is derived from it,
  // at -13.26, so changing this moves both.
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
  // Scales the direction as given, without normalising it, so a longer vector pushes harder.
  static constexpr float BallForceMultiplier = 100;
  // Below this a body counts as landed without touching a floor.
  static constexpr float BottomBorder = 2 * StartYPos;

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

  // Borrowed, like the two below. Enter and Exit use this and triggerHandler unchecked, so both
  // must exist; of the three, only chibibody may be null.
  TandrelExtension::RagdollHelper* ragdollHelper = nullptr;
  engine::Rigidbody* chibibody = nullptr;
  ChibiTriggerHandler* triggerHandler = nullptr;
  // Set at the first landing and kept: it ends the shaking and blocks later landing reports.
  bool isFalled = false;
  bool isStuck = false;
  float stuckTimer = 0;

 private:
  enum Timer { kShakeOver = 1, kGetUpImpulse = 2, kBackToRoute = 3 };
  void Shake();
  void Impulse(engine::Vec3 impulse);
  bool handlersAttached_ = false;
};
