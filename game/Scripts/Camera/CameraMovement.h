#pragma once
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include "framework/Scripts/Singleton.h"

// A simple follow camera for scenes that give it a target.
class CameraMovement : public Tandrel::Singleton<CameraMovement> {
 public:
  engine::Ref<engine::Transform> target;
  engine::Vec3 offset;
  // fraction of the remaining distance per physics step
  float lerpTime = 0.1f;
  bool followOnX = false;

  void Start() override;
  void FixedUpdate() override;

 private:
  void OnGameWin() {}
  void OnGameFail() {}
};
