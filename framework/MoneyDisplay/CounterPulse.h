#pragma once
#include "engine/core/component.h"
#include "engine/math/vec.h"

// Pulses the counter it sits on when something arrives at it: it grows a little and settles.
// Pulses that come quickly one after the other restart the grow without stacking up.
class CounterPulse : public engine::Component {
 public:
  float scale = 1.12f;
  float seconds = 0.22f;

  void Pulse();
  bool pulsing() const { return left_ > 0; }
  void LateUpdate() override;

 private:
  float left_ = 0;
  engine::Vec3 rest_{1, 1, 1};
  bool restKnown_ = false;
};
