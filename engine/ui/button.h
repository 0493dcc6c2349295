#pragma once
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A control that runs its click listeners when a finger goes down and up on it.
class Button : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<>& onClick() { return onClick_; }
  void OnPointerClick(PointerEventData& e) override;

 private:
  UiEvent<> onClick_;
};

}  // namespace engine
