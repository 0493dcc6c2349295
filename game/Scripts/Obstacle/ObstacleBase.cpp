/*
 * Runs the part of a trap's life that all kinds share. Awake hands the data asset to the contact
 * volume and fills a fresh save record; OnEnable and OnDisable then hook and unhook the contact
 * reaction on that same volume. SetLocatedCell ends in ReturnToLocatedCell, so placing a trap on a
 * new cell and sending it back share one glide and one state change. SetState raises the events
 * the kinds listen to.
 */
#include "game/Scripts/Obstacle/ObstacleBase.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/diagnostics/trace.h"
#include "engine/math/quat.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/Obstacle/ObstacleTriggerHandler.h"

using Tandrel::ActionManager;

::ObstacleType ObstacleBase::ObstacleType() const {
  return obstacleData ? obstacleData->obstacleType : ::ObstacleType::Spike;
}

CellController* ObstacleBase::LocatedCell() const { return locatedCell_.Get(); }

void ObstacleBase::Awake() {
  visuals.clear();
  for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>(true)) visuals.push_back(renderer);
  if (auto* registry = Tandrel::TandrelManagers::Instance()) materialManager = registry->MaterialManager();
  StartMove();
  triggerHandler = GetComponentInChildren<ObstacleTriggerHandler>(true);
  if (ObstacleTriggerHandler* handler = triggerHandler.Get()) handler->Init(obstacleData);
  FillSaveData();
}

void ObstacleBase::OnEnable() {
  if (ObstacleTriggerHandler* handler = triggerHandler.Get())
    handler->OnChibiEnter.Add(this, &ObstacleBase::TriggerHandler_OnChibiEnter);
}

void ObstacleBase::OnDisable() {
  if (ObstacleTriggerHandler* handler = triggerHandler.Get())
    handler->OnChibiEnter.Remove(this, &ObstacleBase::TriggerHandler_OnChibiEnter);
}

void ObstacleBase::SetState(ObstacleState newState) {
  // Stored before the event goes out, so a listener reading currentState sees the new value.
  // Setting the same state again raises its event again.
  currentState = newState;
  if (newState == ObstacleState::Dragging) OnObstacleDragging();
  else if (newState == ObstacleState::Located) OnObstacleLocated();
}

void ObstacleBase::SetPositionSmooth(engine::Vec3 newPos) {
  movementTween.Kill();
  movementTween = engine::Tween::Move(transform(), newPos, kGlideSeconds).SetEase(engine::Ease::OutBack);
}

void ObstacleBase::SetPositionInstante(engine::Vec3 newPos) {
  movementTween.Kill();
  transform().SetPosition(newPos);
}

void ObstacleBase::SetLocatedCell(CellController* newCell) {
  // The old cell is released while locatedCell_ still points to it; on the first placement there
  // is none.
  if (CellController* previous = locatedCell_.Get()) previous->RemoveObstacle();
  locatedCell_ = newCell;
  ReturnToLocatedCell();
}

void ObstacleBase::ReturnToLocatedCell() {
  if (CellController* cell = locatedCell_.Get())
    cell->GetCellPosition([this](engine::Vec3 position) { SetPositionSmooth(position); });
  // Does not wait for the glide to end, and also runs when there is no cell.
  SetState(ObstacleState::Located);
}

engine::Sequence ObstacleBase::Move() { co_await engine::NextFrame{}; }

void ObstacleBase::StartMove() { StartSequence(Move()); }

void ObstacleBase::Rotate(bool shouldUpdateData) {
  // The angle is set, not added: from unturned, the first call gives -45 and isTurned true, the
  // second +45 and isTurned false.
  transform().SetLocalRotation(engine::Quat::Euler(0, 0, isTurned ? kTurnDegrees : -kTurnDegrees));
  isTurned = !isTurned;
  obstacleSaveData.isTurned = isTurned;
  if (CellController* cell = locatedCell_.Get()) obstacleSaveData.gridId = cell->GridId();
  // The save record is already up to date here; false only keeps the turn from being announced and
  // traced.
  if (!shouldUpdateData) return;
  ActionManager::OnObstacleTurned(obstacleSaveData, isTurned);
  if (engine::Trace::Enabled())
    engine::Trace::Emit("obstacle_turned", {{"gridId", obstacleSaveData.gridId}, {"isTurned", isTurned}});
}

void ObstacleBase::FillSaveData() {
  obstacleSaveData = ObstacleData{};
  obstacleSaveData.type = ObstacleType();
  obstacleSaveData.obstacleLevel = 1;
  obstacleSaveData.gridId = 0;
  obstacleSaveData.isTurned = false;
}
