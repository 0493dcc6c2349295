#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Delegates.h"
#include "game/Scripts/Chibi/Health.h"

// The chibi's trigger volume: what traps detect, and what reports the floor at the end of a fall.
class ChibiTriggerHandler : public engine::Component {
 public:
  ChibiTriggerHandler();

  Health* GetHealth() const { return health_.Get(); }
  bool isTriggerActive = false;
  // (own world position, health is gone); never empty, so raising it needs no check.
  Tandrel::Event<engine::Vec3, bool> OnFloorInteracted;

  void ToggleTrigger(bool isTriggerActive);
  void OnFallStart() {}
  void OnFallEnd();

 protected:
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Ref<::Health> health_;
};
