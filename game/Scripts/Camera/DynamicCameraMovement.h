#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/touch.h"
#include "engine/math/vec.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class Camera;
}

// Pans the main camera by dragging a finger: smoothed, lagging a little behind the finger, and
// kept inside a rectangle of X and Z. Its height never changes.
class DynamicCameraMovement : public engine::Component {
 public:
  // (min, max) of the camera's world Z and X
  engine::Vec2 minMaxPositionZ{0, 0};
  engine::Vec2 minMaxPositionX{0, 0};
  // smoothing rate, per second
  float lerpTime = 10;
  // the interface camera: screen points become world points through it, whatever the pan
  engine::Ref<engine::Camera> ortho;
  // the drag offset, scaled by sensitivity
  engine::Vec3 diff;
  // the drag's reference point; it chases the finger
  engine::Vec3 firstPos;
  // the finger in world space
  engine::Vec3 mousePos;
  engine::Touch touch;
  float sensitivity = 1;
  float cameraSpeed = 3;
  float shakeDuration = 0.3f;
  float shakeStrength = 0.1f;
  int shakeVibrato = 10;
  engine::TweenHandle camShake;
  // A drag that starts on these layers (the trap field's cells) over a trap moves the trap, not the
  // camera; one that starts on an empty cell pans. 0: every drag pans.
  uint32_t noPanLayerMask = 0;

  static constexpr float kChaseFraction = 0.1f;
  static constexpr float kNoPanRayDistance = 100;

  void MouseDown(engine::Vec3 screenPoint);
  void MouseHold(engine::Vec3 screenPoint);
  void MouseUp();
  void ShakeTheCamera();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  engine::Vec3 ToWorld(engine::Vec3 screenPoint) const;
  bool StartsOnNoPanLayer(engine::Vec3 screenPoint) const;
  bool shaking_ = false;
  // the current touch began on a no-pan layer: ignored until it ends
  bool heldOff_ = false;
  // the finger the pan follows; -1 while none is down
  int panFinger_ = -1;
};
