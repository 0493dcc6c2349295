#pragma once
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace Tandrel {

// The scene's play button: bringing it into being initialises the manager registry, and a
// touch going down on it starts the game.
class PlayButton : public engine::Component, public engine::IPointerDownHandler {
 public:
  void Awake() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void ButtonClick();
};

}  // namespace Tandrel
