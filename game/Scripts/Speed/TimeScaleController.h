#pragma once
#include "engine/core/component.h"

// Freezes game time while anything that asked for it is showing; nested requests are counted so
// that only the last release unfreezes.
class TimeScaleController : public engine::Component {
 public:
  int stopRequestCount = 0;

  void Awake() override;
  void ChangeTimeScaleStatus(bool stopTimeScale);
};
