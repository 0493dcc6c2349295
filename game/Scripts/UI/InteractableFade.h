#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class CanvasGroup;
class Selectable;
}  // namespace engine

// Greys a whole control out while it cannot be pressed, not just its background.
class InteractableFade : public engine::Component {
 public:
  engine::Ref<engine::Selectable> control;
  engine::Ref<engine::CanvasGroup> group;
  float disabledAlpha = 0.5f;

  void LateUpdate() override;
};
