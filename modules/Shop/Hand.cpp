/*
 * Drives two pointing hands: one loops a finger stroke over a list, the other is placed over a
 * target, shown and hidden on request. ShopHand sets up a tween once and leaves it running. Hand
 * starts hidden, appears when one of its two placing methods runs, and goes away through
 * StopTutorial or the CloseHand action.
 */
#include "modules/Shop/Hand.h"

#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "framework/Scripts/ActionManager.h"

void ShopHand::PlayScroll() {
  if (engine::Animator* a = animator.Get()) {
    a->updateMode = engine::Animator::UpdateMode::UnscaledTime;
    a->Play(ToString(HandAnim::Scroll));
  }
  // The gesture itself: the finger pushes the list up and lifts, over and over.
  engine::GameObject* finger = hand ? hand.Get() : &gameObject();
  auto* rect = finger->GetComponent<engine::RectTransform>();
  if (!rect) return;
  // The tween outlives this call, so its callbacks check a Ref each time instead of holding the
  // raw pointer.
  engine::Ref<engine::RectTransform> ref = rect;
  const engine::Vec2 start = rect->anchoredPosition();
  // From a start.y of 40 the target is 160, and the endless yoyo swings between the two.
  engine::Tween::To([ref] { return ref ? ref->anchoredPosition().y : 0.0f; },
                    [ref, start](float y) {
                      if (ref) ref->SetAnchoredPosition({start.x, y});
                    },
                    start.y + kStroke, kStrokeSeconds)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetUpdate(engine::UpdateMode::Unscaled)
      .SetLink(rect);
}

void Hand::Awake() {
  engine::Ref<Hand> self = this;
  Tandrel::ActionManager::CloseHand.Set([self] {
    if (self) self->Hide();
  }, this);
  Hide();
}

void Hand::Start() { PlayAnim(HandAnim::Click); }

void Hand::Hide() {
  if (engine::GameObject* h = hand.Get()) h->SetActive(false);
}

void Hand::PlayAnim(HandAnim handAnim) {
  if (engine::Animator* a = animator.Get()) a->Play(ToString(handAnim));
}

engine::Vec3 Hand::GoWorldToCanvas(engine::Vec3 pos, bool taptaAnim) {
  if (engine::GameObject* h = hand.Get()) h->SetActive(true);
  engine::Vec3 placed = pos;
  // On the screen-space canvas a screen pixel is a world point of the interface, which is what
  // the still interface camera sees.
  if (engine::Camera* main = engine::Camera::main()) {
    engine::Vec3 screen = main->WorldToScreenPoint(pos);
    // Only x and y come from the projection; the depth is fixed at 20. Without a main camera pos
    // is used unchanged.
    placed = {screen.x, screen.y, 20};
  }
  transform().SetPosition(placed);
  if (taptaAnim) PlayAnim(HandAnim::TapTap);
  return placed;
}

void Hand::GoCanvasPos(engine::Vec3 pos, bool taptaAnim) {
  if (engine::GameObject* h = hand.Get()) h->SetActive(true);
  if (taptaAnim) PlayAnim(HandAnim::TapTap);
  // The position is taken as canvas space already, so nothing is projected; a z of 10 becomes 2.
  transform().SetPosition({pos.x, pos.y, pos.z - 8});
}

void Hand::StopTutorial() {
  Hide();
  PlayAnim(HandAnim::Click);
  // Cancels the tweens filed under kTweenId before the pending run is aborted.
  engine::Tween::Kill(kTweenId);
  run.Abort();
}
