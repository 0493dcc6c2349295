#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/time/sequence.h"
#include "engine/tween/tween_handle.h"
#include "framework/Scripts/Delegates.h"
#include "framework/Scripts/Enums.h"
#include "game/Scripts/Obstacle/ObstacleData.h"
#include "game/Scripts/Obstacle/ObstacleState.h"

class CellController;
class ObstacleDataSO;
class ObstacleTriggerHandler;
namespace engine {
class MeshRenderer;
}
namespace Tandrel {
class MaterialManager;
}

// The life every trap shares on the field: located on a cell, picked up and dragged, gliding back,
// turning by 45 degrees about its local z axis, keeping its save record, and a contact volume that
// hurts chibis. The kinds override the motion, the reaction to a contact, the turn and the clean-up.
//
// Inside this class and its kinds `ObstacleType` names the property; the enumeration is `::ObstacleType`.
class ObstacleBase : public engine::Component {
 public:
  static constexpr float kTurnDegrees = 45;
  static constexpr float kGlideSeconds = 0.15f;

  // The kind's data asset; configured on the component.
  ObstacleDataSO* obstacleData = nullptr;
  // The running glide, if any.
  engine::TweenHandle movementTween;
  // Every mesh renderer beneath the obstacle, collected when created.
  std::vector<engine::Ref<engine::MeshRenderer>> visuals;
  // Taken from the registry when created; an asset, it outlives the scene.
  Tandrel::MaterialManager* materialManager = nullptr;
  engine::Ref<ObstacleTriggerHandler> triggerHandler;
  bool isTurned = false;
  ObstacleData obstacleSaveData;
  ObstacleState currentState = ObstacleState::Located;
  // Raised when the state becomes Dragging, Located; OnChibiEnter is for the kinds, the base never raises it.
  Tandrel::Event<> OnObstacleDragging;
  Tandrel::Event<> OnObstacleLocated;
  Tandrel::Event<> OnChibiEnter;

  // The data asset's kind (Spike when there is none).
  ::ObstacleType ObstacleType() const;
  // The cell the obstacle belongs to; none until first located.
  CellController* LocatedCell() const;

  virtual void TriggerHandler_OnChibiEnter() {}
  virtual void SetState(ObstacleState newState);
  // A timed sequence, started when the obstacle is created.
  virtual engine::Sequence Move();
  // -45 degrees about the local z axis when not turned, +45 when turned; then the flag flips.
  virtual void Rotate(bool shouldUpdateData);
  // Just before the trash can deletes the obstacle.
  virtual void OnRecycle() {}

  // Stops the running glide and glides to the world position in 0.15 s, overshooting slightly.
  void SetPositionSmooth(engine::Vec3 newPos);
  // At once; a running glide is stopped so that it does not pull the obstacle away again.
  void SetPositionInstante(engine::Vec3 newPos);
  // Leaves the previous cell (which reports the removal), glides to the new one, becomes Located.
  void SetLocatedCell(CellController* newCell);
  void ReturnToLocatedCell();
  void StartMove();
  // Type of the data asset, level 1, grid id 0, not turned.
  void FillSaveData();
  const ObstacleData& GetObstacleData() const { return obstacleSaveData; }

 protected:
  ObstacleBase() = default;

  // The creation hook: kinds extend it and call it.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<CellController> locatedCell_;
};
