#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class CanvasGroup;
}

// Once any button below it is pressed, every button below it stops answering: two fingers on the
// end panel's Next cannot move on two levels, nor Next and Retry both run.
class SingleUseControls : public engine::Component {
 public:
  void Start() override;
  bool used() const { return used_; }

 private:
  engine::Ref<engine::CanvasGroup> group_;
  bool used_ = false;
};
