#pragma once
#include <functional>

#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/PoolingSystem/IPooledObject.h"
#include "game/Scripts/Chibi/ChibiState.h"
#include "game/Scripts/StateMachine/StateMachine.h"
#include "game/Scripts/Waypoint.h"

namespace engine {
class Rigidbody;
}
namespace TandrelExtension {
class RagdollHelper;
}
class ChibiMaterialController;
class ChibiTriggerHandler;
class PlayerAnimatorController;

// One pooled chibi: builds its states by the transition rule and moves it along route segments.
class ChibiStateMachine : public StateMachine, public Tandrel::IPooledObject {
 public:
  // The body that falls with the ragdoll; its position is the landing spot. Configured.
  engine::Ref<engine::Rigidbody> chibibody;
  engine::Ref<ChibiMaterialController> chibiMaterialController;
  engine::Ref<PlayerAnimatorController> animController;
  engine::Ref<TandrelExtension::RagdollHelper> ragdollHelper;
  engine::Ref<ChibiTriggerHandler> triggerHandler;
  engine::Ref<Waypoint> startPoint;

  // Idle and Dead leave the current state in place: the chibi stands where its last move ended.
  void SwitchChibiState(ChibiState chibiState, Waypoint* waypoint);

  ~ChibiStateMachine() override;

  void OnObjectInstantiate() override;
  void OnObjectGetFromPool() override;
  void OnObjectReturnToPool() override {}

  // A straight, linear move of the root at `speed` units a second; onComplete runs at arrival if the
  // state that asked is still current. A speed of 0 or less never arrives.
  void StartMove(const State& by, engine::Vec3 target, float speed, std::function<void()> onComplete);
  bool IsMoving() const { return move_.active; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool awake_ = false;  // counted among the chibis in being
  struct Move {
    engine::Vec3 from, to;
    float duration = 0;
    float elapsed = 0;
    uint32_t generation = 0;
    bool active = false;
    std::function<void()> onComplete;
  };
  void AdvanceMove(float deltaTime);

  Move move_;
};
