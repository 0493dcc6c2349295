#include "game/Scripts/Camera/DynamicCameraMovement.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "framework/Extensions/SystemExt.h"
#include "framework/GhostAndToastMessages/ObjectManager.h"
#include "game/Scripts/Grid/ICell.h"

using engine::Vec3;

void DynamicCameraMovement::Start() {
  if (Tandrel::ObjectManager* objects = Tandrel::ObjectManager::Instance()) ortho = objects->OrthoCamera;
}

Vec3 DynamicCameraMovement::ToWorld(Vec3 screenPoint) const {
  engine::Camera* cam = ortho.Get();
  if (!cam) cam = GetComponent<engine::Camera>();
  return cam ? cam->ScreenToWorldPoint(screenPoint) : screenPoint;
}

bool DynamicCameraMovement::StartsOnNoPanLayer(Vec3 screenPoint) const {
  if (noPanLayerMask == 0) return false;
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(screenPoint), kNoPanRayDistance, noPanLayerMask, hit))
    return false;
  // A cell holds the view only when it has a trap to pick up; an empty cell is field to pan over.
  ICell* cell = hit.collider->gameObject().GetComponent<ICell>();
  if (!cell) return true;
  bool holdsTrap = false;
  // The callback serves as a probe: it receives the trap but just records that it was called. The
  // flag is a captured local, so the cell must call back before OnCellClick returns.
  cell->OnCellClick([&holdsTrap](ObstacleBase*) { holdsTrap = true; });
  return holdsTrap;
}

void DynamicCameraMovement::MouseDown(Vec3 screenPoint) {
  mousePos = ToWorld(screenPoint);
  // Starting the reference at the finger makes the gap zero, so a new drag begins without a jump.
  firstPos = mousePos;
}

void DynamicCameraMovement::MouseHold(Vec3 screenPoint) {
  mousePos = ToWorld(screenPoint);
  diff = (mousePos - firstPos) * sensitivity;
}

void DynamicCameraMovement::MouseUp() { diff = Vec3{}; }

void DynamicCameraMovement::ShakeTheCamera() {
  // One shake at a time: calls during a shake are ignored until OnKill clears the flag.
  if (shaking_) return;
  shaking_ = true;
  camShake = engine::Tween::Shake(transform(), shakeDuration, shakeStrength, shakeVibrato, 90, true)
                 .SetLink(this)
                 .OnKill([this] {
                   shaking_ = false;
                   camShake = {};
                 });
}

void DynamicCameraMovement::Update() {
  const bool overUI = TandrelExtension::SystemExt::IsPointerOverUI();
  const bool touching = engine::Input::touchCount() > 0;
  // When the first of two fingers lifts, the other becomes the first touch: it takes the drag up
  // where it stands, as a fresh press, rather than pulling the camera across the gap.
  bool takenOver = false;
  if (touching) {
    touch = engine::Input::GetTouch(0);
    const bool lifting = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
    takenOver = !lifting && touch.phase != engine::TouchPhase::Began && touch.fingerId != panFinger_;
    panFinger_ = lifting ? -1 : touch.fingerId;
    // A touch that began on the interface or on a trap never pans, even once it leaves them.
    if (touch.phase == engine::TouchPhase::Began || takenOver)
      heldOff_ = overUI || StartsOnNoPanLayer({touch.position.x, touch.position.y, 0});
  } else {
    panFinger_ = -1;
  }
  // Lifting the finger stops the pan at once, also over the interface (the trap row).
  if (touching && (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)) MouseUp();
  if (overUI) return;
  firstPos = firstPos + (mousePos - firstPos) * kChaseFraction;
  if (!touching) return;
  const Vec3 point{touch.position.x, touch.position.y, 0};
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      if (!heldOff_) MouseDown(point);
      break;
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary:
      if (heldOff_) break;
      if (takenOver) MouseDown(point);
      else MouseHold(point);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled:
      break;
  }
}

void DynamicCameraMovement::FixedUpdate() {
  engine::Transform& t = transform();
  Vec3 position = t.position();
  // The minus signs move the camera opposite to the finger, so the field appears to follow it.
  // Screen-vertical drag (diff.y) drives world Z.
  const Vec3 target{position.x - diff.x * cameraSpeed, position.y, position.z - diff.y * cameraSpeed};
  // At lerpTime 10 and a 0.02 s step this is 0.2; with diff.x 1 and cameraSpeed 3 the camera moves
  // 0.6 towards negative X.
  const float step = std::clamp(lerpTime * engine::Time::fixedDeltaTime(), 0.0f, 1.0f);
  position = position + (target - position) * step;
  // The maximum first, then the minimum, whichever way round the bounds were given.
  position.x = std::max(std::min(position.x, minMaxPositionX.y), minMaxPositionX.x);
  // Bounds left at (0, 0) pin this axis to 0.
  position.z = std::max(std::min(position.z, minMaxPositionZ.y), minMaxPositionZ.x);
  t.SetPosition(position);
}
