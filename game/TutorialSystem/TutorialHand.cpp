/*
 * Shows a pointing hand on the canvas and reports presses on it or on the element it points at.
 * The mode decides who places it: in Canvas mode it stays where it was put, while for a followed
 * transform or a world point LateUpdate projects it again each frame. LoopTowards moves only the
 * stored world point, so its glide shows only in WorldPoint mode, which Detach enters from
 * following.
 */
#include "game/TutorialSystem/TutorialHand.h"

#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

using engine::Vec2;
using engine::Vec3;

void TutorialHand::Start() {
  // The hand must not catch the raycasts meant for the control beneath it; inactive graphics are
  // included, as they may be shown later.
  for (engine::Graphic* graphic : GetComponentsInChildren<engine::Graphic>(true)) graphic->SetRaycastTarget(false);
  if (!cam) cam = engine::Camera::main();
  if (!animator) animator = GetComponentInChildren<engine::Animator>(true);
}

engine::Camera* TutorialHand::Camera() const {
  if (engine::Camera* c = cam.Get()) return c;
  return engine::Camera::main();
}

// Projects world to screen, then screen to the canvas's local space. Without a camera or canvas it
// gives (0, 0).
Vec2 TutorialHand::GetPositionFromWorld(Vec3 worldPos) const {
  engine::Camera* c = Camera();
  engine::RectTransform* canvas = canvasRectTransform.Get();
  if (!c || !canvas) return {};
  const Vec3 screen = c->WorldToScreenPoint(worldPos);
  return canvas->ScreenToLocalPoint({screen.x, screen.y});
}

void TutorialHand::ToCanvas() {
  engine::RectTransform* canvas = canvasRectTransform.Get();
  if (canvas && transform().parent() != &canvas->transform()) transform().SetParent(&canvas->transform(), false);
}

// Projects once: in Canvas mode the hand does not follow later camera movement.
void TutorialHand::SetPosFromWorld(Vec3 worldPos) {
  ToCanvas();
  mode_ = Mode::Canvas;
  pointedElement_.Reset();
  const Vec2 p = GetPositionFromWorld(worldPos);
  transform().SetLocalPosition({p.x, p.y, 0});
}

void TutorialHand::PointAt(engine::Transform& target) {
  auto* rect = target.gameObject().GetComponent<engine::RectTransform>();
  engine::RectTransform* canvas = canvasRectTransform.Get();
  if (rect && canvas) {
    // An interface element already stands on the screen: no camera in between.
    ToCanvas();
    mode_ = Mode::Canvas;
    // Remembered so that a press anywhere on the element counts, even beside the hand.
    pointedElement_ = rect;
    const Vec2 p = canvas->ScreenToLocalPoint(engine::ScreenCenter(*rect));
    transform().SetLocalPosition({p.x, p.y, 0});
    return;
  }
  SetPosFromWorld(target.position());
}

// Under an interface element the hand becomes its child and moves with it. For a scene transform
// it stays on the canvas and is projected there each frame.
void TutorialHand::SetHandPos(engine::Transform& parent) {
  gameObject().SetActive(true);
  glide_.Kill();
  pointedElement_.Reset();
  if (parent.gameObject().GetComponent<engine::RectTransform>()) {
    transform().SetParent(&parent, false);
    transform().SetLocalPosition({0, 0, -kDepthOffset});
    mode_ = Mode::Canvas;
    return;
  }
  ToCanvas();
  follow_ = &parent;
  mode_ = Mode::FollowTransform;
  // Placed at once, so it need not wait for the next LateUpdate to leave its old spot.
  PlaceAtWorld(parent.position());
}

void TutorialHand::SetHandPos(Vec3 pos) {
  gameObject().SetActive(true);
  pointedElement_.Reset();
  transform().SetLocalPosition({pos.x, pos.y, pos.z - kDepthOffset});
}

void TutorialHand::Detach() {
  pointedElement_.Reset();
  if (mode_ == Mode::FollowTransform) {
    // Stores the target's last place before the reference is dropped; if the target is already
    // gone, the earlier point stays.
    if (engine::Transform* f = follow_.Get()) point_ = f->position();
    mode_ = Mode::WorldPoint;
  } else if (mode_ == Mode::Canvas) {
    ToCanvas();
  }
  follow_.Reset();
}

Vec3 TutorialHand::worldPoint() const {
  if (mode_ == Mode::FollowTransform)
    if (engine::Transform* f = follow_.Get()) return f->position();
  return point_;
}

void TutorialHand::LoopTowards(Vec3 target, float seconds) {
  glide_.Kill();
  const Vec3 from = point_;
  const Vec3 to = target;
  // Each loop restarts from the point held at the call. OutQuad is fast at first: from x 0 to 4,
  // half the time already gives 3. The link ends the endless tween with this component, whose
  // field the setter writes.
  glide_ = engine::Tween::FromTo([this](Vec3 v) { point_ = v; }, from, to, seconds)
               .SetEase(engine::Ease::OutQuad)
               .SetLoops(-1, engine::LoopType::Restart)
               .SetLink(this);
}

void TutorialHand::StopAnimations() {
  glide_.Kill();
  if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
}

void TutorialHand::SetAnimSpeed(float speed) {
  if (engine::Animator* a = animator.Get()) a->speed = speed;
}

void TutorialHand::PlaceAtWorld(Vec3 worldPos) {
  const Vec2 p = GetPositionFromWorld(worldPos);
  transform().SetLocalPosition({p.x, p.y, 0});
}

// Runs after the frame's Update calls, so movement made there is already included. If the followed
// transform is gone, the hand stays where it last was.
void TutorialHand::LateUpdate() {
  if (mode_ == Mode::FollowTransform) {
    if (engine::Transform* f = follow_.Get())
      PlaceAtWorld(f->position());
  } else if (mode_ == Mode::WorldPoint) {
    PlaceAtWorld(point_);
  }
}

void TutorialHand::Update() {
  if (engine::Input::GetMouseButtonDown(0)) {
    const engine::Vec3 p = engine::Input::mousePosition();
    if (TakesPressAt({p.x, p.y}) && !CoveredAt({p.x, p.y})) {
      pressed_ = true;
      if (OnHandPressed) OnHandPressed();
    }
  }
  // A release counts anywhere on the screen, but only after an accepted press.
  if (pressed_ && engine::Input::GetMouseButtonUp(0)) {
    pressed_ = false;
    if (OnHandReleased) OnHandReleased();
  }
}

bool TutorialHand::TakesPressAt(Vec2 screenPoint) const {
  const auto* rect = GetComponent<engine::RectTransform>();
  if (rect && rect->ContainsScreenPoint(screenPoint)) return true;
  const engine::RectTransform* element = pointedElement_.Get();
  return element && element->gameObject().activeInHierarchy() && element->ContainsScreenPoint(screenPoint);
}

// Decides whether something else takes the press. The hand's own children and the pointed
// element's do not count as cover, and another hit does only if it is drawn over the hand.
bool TutorialHand::CoveredAt(Vec2 screenPoint) const {
  engine::EventSystem* events = engine::EventSystem::current();
  engine::GameObject* top = events ? events->Raycast(screenPoint) : nullptr;
  if (!top) return false;
  const engine::Transform& hit = top->transform();
  if (hit.IsChildOf(transform())) return false;
  if (const engine::RectTransform* element = pointedElement_.Get())
    if (hit.IsChildOf(element->transform())) return false;
  engine::UiSystem* ui = engine::UiSystem::Of(gameObject().world());
  return ui && ui->DrawsOver(hit, transform());
}

// Forgets a held press, so a release after enabling again is not matched to it.
void TutorialHand::OnDisable() { pressed_ = false; }
