#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"

class CellController;
class ObstacleBase;
namespace engine {
class Camera;
struct RaycastHit;
}

// The player's finger on the trap field: press on a trap to pick it up, drag it over the field,
// lift to drop it on the cell underneath, on the trash can, or back; a quick tap turns it instead.
// Resolved each frame with ray casts from the main camera against one layer mask at a time. A press
// that begins over the interface picks nothing up.
class InputManager : public engine::Component {
 public:
  static constexpr float kRayDistance = 100;
  // A release sooner than this after the press, on the trap's own cell, is a turn.
  static constexpr float kTapSeconds = 0.2f;
  // A dragged trap floats this far towards the camera side of the drag surface.
  static constexpr float kDragLift = 1;

  // Configured on the component.
  uint32_t placementLayerMask = 0;
  uint32_t trashLayerMask = 0;
  uint32_t dragLayerMask = 0;
  // Declared; no behaviour attached.
  engine::Vec3 lastPosition;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<ObstacleBase> draggingObstacle;
  // The last cell the pointer passed over during the current drag.
  engine::Ref<CellController> hitCell;
  bool isDragging = false;
  // Game time of the last press.
  float lastClickTime = 0;

  void MouseDown();
  void MouseHold();
  void MouseUp();
  void SetSelectedObstacle(ObstacleBase* obstacle);
  void SetHitCell(CellController* cell);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Camera* Camera();
  // The nearest collider on the mask under the pointer, within kRayDistance.
  bool Cast(uint32_t layerMask, engine::RaycastHit& hit);
};
