/*
 * Keeps a speed multiplier between two borders and reports each value stored by SetSpeedMultiplier
 * through OnSpeedChanged. A click raises it by one increment and restarts a delayed call; when
 * that call runs out, a linear tween drains the value to the floor. Drains carry one shared tween
 * id, so a later raise or hold can stop the one in progress.
 */
#include "game/Scripts/Speed/GameSpeedManager.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "framework/Extensions/SystemExt.h"
#include "framework/Scripts/ActionManager.h"

using Tandrel::ActionManager;

void GameSpeedManager::Awake() { ActionManager::SpeedMultiplier.Set(this, &GameSpeedManager::SpeedMultiplier); }

void GameSpeedManager::Start() { speedMultiplier = speedMultiplierBorder.x; }

void GameSpeedManager::SetSpeedMultiplier(float value) {
  // Clamped by hand so that borders given in either order still hold.
  const float lo = std::min(speedMultiplierBorder.x, speedMultiplierBorder.y);
  const float hi = std::max(speedMultiplierBorder.x, speedMultiplierBorder.y);
  // With borders 1 and 2, a step from 1.95 by 0.1 asks for 2.05 and stores 2.
  speedMultiplier = std::clamp(value, lo, hi);
  if (ActionManager::OnSpeedChanged) ActionManager::OnSpeedChanged(speedMultiplier, speedMultiplierBorder);
}

void GameSpeedManager::IncreaseSpeedMultiplier() {
  // A drain still running would overwrite the raised value on its next step.
  engine::Tween::Kill(SPEED_TWEEN_ID);
  SetSpeedMultiplier(speedMultiplier + speedIncrementAmount);
}

void GameSpeedManager::DecreaseSpeedMultiplier() {
  engine::Tween::Kill(SPEED_TWEEN_ID);
  // The duration follows the multiplier itself, not its distance from the floor.
  const float duration = decreaseSpeed > 0 ? speedMultiplier / decreaseSpeed : 0;
  // From 2 with decreaseSpeed 0.4 the drain takes 5 seconds, from 1.2 it takes 3. Each step goes
  // through the setter, so listeners follow the value down.
  engine::Tween::To([this] { return speedMultiplier; }, [this](float v) { SetSpeedMultiplier(v); },
                    speedMultiplierBorder.x, duration)
      .SetEase(engine::Ease::Linear)
      .SetId(SPEED_TWEEN_ID)
      .SetLink(this);
}

void GameSpeedManager::ActivateAutoClick() {
  isAutoClick = true;
  engine::Tween::Kill(SPEED_TWEEN_ID);
  SetSpeedMultiplier(speedMultiplierBorder.y);
  if (ActionManager::OnSpeedChanged) ActionManager::OnSpeedChanged(speedMultiplier, speedMultiplierBorder);
}

void GameSpeedManager::FinishAutoClick() {
  isAutoClick = false;
  DecreaseSpeedMultiplier();
}

void GameSpeedManager::RestartClickWait() {
  // Without the abort, an earlier wait would start the drain too soon after the latest click.
  clickWaitRun.Abort();
  clickWaitRun = engine::DelayedCall(clickWaitThreshold, [this] { DecreaseSpeedMultiplier(); }, this);
}

void GameSpeedManager::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::C)) {
    debugClick = !debugClick;
    if (debugClick) {
      engine::Tween::Kill(SPEED_TWEEN_ID);
      // A pending wait would otherwise start a drain while the toggle holds the ceiling.
      clickWaitRun.Abort();
      SetSpeedMultiplier(speedMultiplierBorder.y);
    } else {
      RestartClickWait();
    }
  }
  if (debugClick || isAutoClick) return;
  if (!engine::Input::GetMouseButtonDown(0)) return;
  if (TandrelExtension::SystemExt::IsPointerOverUI()) return;
  IncreaseSpeedMultiplier();
  RestartClickWait();
}
