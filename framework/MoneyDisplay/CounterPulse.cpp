/*
 * Scales the object along half a sine wave, measured from the size stored at the first pulse, so
 * restarts never add up.
 */
#include "framework/MoneyDisplay/CounterPulse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/time/time.h"

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

void CounterPulse::Pulse() {
  if (!restKnown_) {
    rest_ = transform().localScale();
    restKnown_ = true;
  }
  left_ = seconds;
}

void CounterPulse::LateUpdate() {
  if (left_ <= 0) return;
  // Real time: a gift's coins land while the game stands still.
  left_ = std::max(0.0f, left_ - engine::Time::unscaledDeltaTime());
  const float t = 1 - left_ / seconds;
  // Halfway through, k peaks at 1.12 by default; at the end it is 1.
  const float k = 1 + (scale - 1) * std::sin(kPi * t);
  transform().SetLocalScale(rest_ * k);
}
