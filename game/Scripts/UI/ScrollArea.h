#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/tween/tween_handle.h"

class ObstacleButton;

// The panel of trap buttons: hidden until the game starts, then shown with a pulse and wired up.
class ScrollArea : public engine::Component {
 public:
  // the panel's visible part
  engine::Ref<engine::GameObject> visual;
  // every button among its children, in order, collected before the first frame
  std::vector<engine::Ref<ObstacleButton>> obstacleButtons;

  void Awake() override;
  void Start() override;
  void OnGameStart();

 private:
  engine::TweenHandle pulse_;
};
