/*
 * Counts freeze requests, setting the time scale to 0 on each freeze and back to 1 when the count
 * returns to zero.
 */
#include "game/Scripts/Speed/TimeScaleController.h"

#include "engine/time/time.h"
#include "framework/Scripts/ActionManager.h"

void TimeScaleController::Awake() {
  stopRequestCount = 0;
  Tandrel::ActionManager::ChangeTimeScaleStatus.Add(this, &TimeScaleController::ChangeTimeScaleStatus);
}

void TimeScaleController::ChangeTimeScaleStatus(bool stopTimeScale) {
  if (stopTimeScale) {
    ++stopRequestCount;
    engine::Time::SetTimeScale(0);
    return;
  }
  // A release without a matching freeze is ignored.
  if (stopRequestCount <= 0) return;
  // After two freezes, one release leaves the count at 1 and time stays stopped.
  if (--stopRequestCount == 0) engine::Time::SetTimeScale(1);
}
