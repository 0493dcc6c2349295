/*
 * Eases its object towards a target plus an offset on each physics step, and does nothing without
 * a target.
 */
#include "game/Scripts/Camera/CameraMovement.h"

#include <algorithm>

#include "framework/Scripts/GameManager.h"

void CameraMovement::Start() {
  Tandrel::GameManager* gm = Tandrel::GameManager::Instance();
  gm->GameWin.Add(this, &CameraMovement::OnGameWin);
  gm->GameFail.Add(this, &CameraMovement::OnGameFail);
}

void CameraMovement::FixedUpdate() {
  engine::Transform* follow = target.Get();
  if (!follow) return;
  engine::Transform& t = transform();
  const engine::Vec3 here = t.position();
  const engine::Vec3 there = follow->position();
  const engine::Vec3 goal{followOnX ? there.x + offset.x : here.x, there.y + offset.y, there.z + offset.z};
  // With lerpTime 0.1 and a goal 10 away, the steps cover 1, then 0.9. Clamping prevents
  // overshoot.
  t.SetPosition(here + (goal - here) * std::clamp(lerpTime, 0.0f, 1.0f));
}
