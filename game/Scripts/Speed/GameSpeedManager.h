#pragma once
#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/time/delay.h"

// Taps on the field raise a speed multiplier step by step up to a ceiling; a moment without taps
// drains it back to its floor. Published on the hub as the query SpeedMultiplier and the event
// OnSpeedChanged.
class GameSpeedManager : public engine::Component {
 public:
  // seconds without a tap before the drain starts
  float clickWaitThreshold = 1;
  float speedIncrementAmount = 0.1f;
  // always within the borders; the floor before the first frame
  float speedMultiplier = 1;
  // x = floor, y = ceiling
  engine::Vec2 speedMultiplierBorder{1, 2};
  static constexpr const char* SPEED_TWEEN_ID = "speed_mult_tween";
  // the idle wait before draining, when pending
  engine::DelayHandle clickWaitRun;
  // keyboard toggle (C): held at the ceiling
  bool debugClick = false;
  // an auto-click phase: held at the ceiling, taps ignored
  bool isAutoClick = false;
  // the drain lasts speedMultiplier / decreaseSpeed seconds
  float decreaseSpeed = 0.4f;

  float SpeedMultiplier() const { return speedMultiplier; }
  // Clamps to the borders and raises OnSpeedChanged.
  void SetSpeedMultiplier(float value);

  void IncreaseSpeedMultiplier();
  void DecreaseSpeedMultiplier();
  void ActivateAutoClick();
  void FinishAutoClick();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void RestartClickWait();
};
