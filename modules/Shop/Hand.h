#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/time/delay.h"
#include "modules/Shop/ShopTypes.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// The hand of the ticket hint: plays the scroll gesture on real time (the shop freezes game time).
class ShopHand : public engine::Component {
 public:
  static constexpr float kStroke = 120;  // canvas units the finger travels
  static constexpr float kStrokeSeconds = 0.75f;

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> hand;

  void PlayScroll();
};

// A pointing hand for guided hints.
class Hand : public engine::Component {
 public:
  static constexpr const char* kTweenId = "TutorialHand";

  engine::Ref<engine::GameObject> hand;
  engine::Ref<engine::Animator> animator;
  engine::DelayHandle run;

  void Awake() override;
  void Start() override;

  void PlayAnim(HandAnim handAnim);
  // Shows the hand over a world point, as the interface camera sees it; returns the placed point.
  engine::Vec3 GoWorldToCanvas(engine::Vec3 pos, bool taptaAnim = false);
  void GoCanvasPos(engine::Vec3 pos, bool taptaAnim = false);
  void StopTutorial();

 private:
  void Hide();
};
