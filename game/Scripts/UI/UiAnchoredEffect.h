#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace engine {
class RectTransform;
}

// Keeps a scene effect (the speed bar's sparks, the confetti) where an interface element stands on
// the screen, a given distance in front of the main camera.
class UiAnchoredEffect : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> anchor;
  // the point of the element, as fractions of its rectangle (0.5, 1: the middle of the top edge)
  engine::Vec2 pivot{0.5f, 1};
  float depth = 6;

  void OnEnable() override { Place(); }
  void LateUpdate() override;
  void Place();
};
