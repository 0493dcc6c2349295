#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/time/delay.h"

namespace engine {
class Renderer;
}
namespace Tandrel {
class MaterialManager;
}
class Health;

// The chibi's look: alive, dead, and the short white flash of every hit.
class ChibiMaterialController : public engine::Component {
 public:
  static constexpr float FlashDuration = 0.15f;

  engine::Ref<engine::Renderer> chibiRenderer;
  engine::Ref<::Health> health;
  Tandrel::MaterialManager* materialManager = nullptr;
  engine::DelayHandle flashRun;

  void OnChibiDamaged(bool isDead, bool shouldJump);
  void ChangeChibisMaterial(engine::MaterialPtr material);
  // The material manager's living material (none without a manager).
  engine::MaterialPtr AliveMaterial() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
};
