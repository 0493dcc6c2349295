#pragma once
#include "engine/core/component.h"
#include "engine/platform/screen.h"

namespace engine {

// Fits its RectTransform to the screen's safe area (clear of notches and gesture bars). Put it on
// a full-screen child of a canvas and the panels inside it; it follows the safe area if it changes.
class SafeArea : public Component {
 public:
  void Awake() override { Apply(); }
  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }
  // Refits now.
  void Apply();

 private:
  Rect applied_{-1, -1, -1, -1};
  int width_ = 0, height_ = 0;
};

}  // namespace engine
