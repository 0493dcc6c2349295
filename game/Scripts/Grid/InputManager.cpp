/*
 * Turns the mouse button into picking up, dragging and dropping one obstacle. Update handles the
 * press first and then, only while a drag is on, the hold and the release, so a release in the
 * same frame as the press is not lost. The press fills draggingObstacle through the cell's
 * callback, the hold keeps hitCell current, and the release chooses a destination from both and
 * clears them.
 */
#include "game/Scripts/Grid/InputManager.h"

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "framework/Extensions/SystemExt.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/ICell.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/Obstacle/ObstacleBase.h"

void InputManager::Start() { mainCamera = engine::Camera::main(); }

engine::Camera* InputManager::Camera() {
  // The presentation may bring its camera up after the field.
  if (!mainCamera) mainCamera = engine::Camera::main();
  return mainCamera.Get();
}

// False covers a missing camera as well as a miss, so callers read the hit only after true.
bool InputManager::Cast(uint32_t layerMask, engine::RaycastHit& hit) {
  engine::Camera* camera = Camera();
  if (!camera) return false;
  const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
  return engine::Physics::Raycast(ray, kRayDistance, layerMask, hit);
}

void InputManager::Update() {
  if (engine::Input::GetMouseButtonDown(0)) MouseDown();
  if (!isDragging) return;
  if (engine::Input::GetMouseButton(0)) MouseHold();
  if (engine::Input::GetMouseButtonUp(0)) MouseUp();
}

void InputManager::MouseDown() {
  // Stamped even for a press that picks nothing up; only the release of a drag reads it.
  lastClickTime = engine::Time::time();
  // A press on a button or panel belongs to the interface, not to the trap beneath it.
  if (TandrelExtension::SystemExt::IsPointerOverUI()) return;
  engine::RaycastHit hit;
  if (!Cast(placementLayerMask, hit)) return;
  if (auto* cell = hit.collider->gameObject().GetComponent<ICell>())
    cell->OnCellClick([this](ObstacleBase* obstacle) { SetSelectedObstacle(obstacle); });
}

// Needs a non-null obstacle, which OnCellClick grants by calling back only for a cell that has
// one.
void InputManager::SetSelectedObstacle(ObstacleBase* obstacle) {
  draggingObstacle = obstacle;
  obstacle->SetState(ObstacleState::Dragging);
  isDragging = true;
}

void InputManager::SetHitCell(CellController* cell) {
  if (hitCell != cell) hitCell = cell;
}

void InputManager::MouseHold() {
  engine::RaycastHit hit;
  // A miss leaves hitCell alone, so a release off the field can still fall back on the last cell
  // passed.
  if (Cast(placementLayerMask, hit))
    if (auto* cell = hit.collider->gameObject().GetComponent<ICell>())
      cell->GetCell([this](CellController* c) { SetHitCell(c); });
  ObstacleBase* obstacle = draggingObstacle.Get();
  // The lift goes towards negative z: a hit at z 2 places the obstacle at z 1.
  if (obstacle && Cast(dragLayerMask, hit)) obstacle->SetPositionInstante(hit.point + engine::Vec3{0, 0, -kDragLift});
}

void InputManager::MouseUp() {
  isDragging = false;
  ObstacleBase* obstacle = draggingObstacle.Get();
  CellController* lastCell = hitCell.Get();
  if (obstacle) {
    // Pressed at 10.0 and released at 10.15 is a tap; released at 10.3 it is a drop, even on the
    // obstacle's own cell.
    const bool quick = engine::Time::time() - lastClickTime < kTapSeconds;
    if (quick && lastCell && lastCell == obstacle->LocatedCell()) {
      obstacle->ReturnToLocatedCell();
      obstacle->Rotate(true);
    } else {
      engine::RaycastHit hit;
      // Placement is tried before trash, so a cell in front of or behind the can wins.
      if (Cast(placementLayerMask, hit)) {
        // A cell collider without a cell leaves the trap where the drag put it.
        if (auto* cell = hit.collider->gameObject().GetComponent<ICell>()) cell->OnObstacleRealased(obstacle);
      } else if (Cast(trashLayerMask, hit)) {
        if (auto* trash = hit.collider->gameObject().GetComponent<TrashCan>()) trash->OnObstacleRealased(obstacle, {});
      } else if (lastCell) {
        lastCell->OnObstacleRealased(obstacle);
      } else {
        obstacle->ReturnToLocatedCell();
      }
    }
  }
  // Cleared so that the next drag cannot drop on a cell left over from this one.
  hitCell.Reset();
  draggingObstacle.Reset();
}
