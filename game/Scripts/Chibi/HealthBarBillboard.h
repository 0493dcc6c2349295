#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

// Keeps the health bar turned towards the main camera.
class HealthBarBillboard : public engine::Component {
 public:
  engine::Ref<engine::Transform> mainCamera;

 protected:
  void Start() override;
  void LateUpdate() override;
};
