/*
 * Collects the waypoints beneath this object once, checks that they are linked up, and answers the
 * hub's index, spawn and speed queries from that list and its own fields. The check only logs: a
 * broken route is still registered and served.
 */
#include "game/Scripts/WaypointController.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"
#include "framework/Scripts/ActionManager.h"

using Tandrel::ActionManager;

void WaypointController::Awake() {
  waypoints.clear();
  for (Waypoint* w : GetComponentsInChildren<Waypoint>(true)) waypoints.emplace_back(w);
  for (const std::string& problem : CheckRoute()) engine::LogError("Route " + gameObject().name() + ": " + problem);
}

void WaypointController::OnEnable() {
  ActionManager::GetWaypoint.Add(this, &WaypointController::GetWayPoint);
  ActionManager::GetSpawnWaypoint.Add(this, &WaypointController::GetSpawnWaypoint);
  ActionManager::GetSpeedPerSecond.Set(this, &WaypointController::GetSpeedPerSecond);
}

void WaypointController::OnDisable() {
  ActionManager::GetWaypoint.Remove(this, &WaypointController::GetWayPoint);
  ActionManager::GetSpawnWaypoint.Remove(this, &WaypointController::GetSpawnWaypoint);
}

Waypoint* WaypointController::GetWayPoint(int waypointIndex) {
  if (waypointIndex < 0 || waypointIndex >= static_cast<int>(waypoints.size())) return nullptr;
  // A destroyed waypoint keeps its slot and reads as null, so the indices after it do not shift.
  return waypoints[static_cast<size_t>(waypointIndex)].Get();
}

Waypoint* WaypointController::GetSpawnWaypoint() { return spawnWaypoint.Get(); }

std::vector<std::string> WaypointController::CheckRoute() const {
  std::vector<std::string> problems;
  // Points already named. A spawn point that is Running with no next point fails two checks but
  // yields one problem, worded by the first check to catch it.
  std::vector<const Waypoint*> reported;
  auto report = [&](const Waypoint& w, const std::string& why) {
    for (const Waypoint* r : reported)
      if (r == &w) return;
    reported.push_back(&w);
    problems.push_back("waypoint \"" + w.gameObject().name() + "\" " + why);
  };
  for (const engine::Ref<Waypoint>& ref : waypoints) {
    const Waypoint* w = ref.Get();
    // A missing next point is a problem here only for Running and Climbing; in other states the
    // route may end.
    if (!w || w->NextPoint) continue;
    if (w->CurrentState == ChibiState::Running || w->CurrentState == ChibiState::Climbing)
      report(*w, "names " + ToString(w->CurrentState) + " but has no next point");
  }
  if (const Waypoint* spawn = spawnWaypoint.Get()) {
    if (!spawn->NextPoint) report(*spawn, "is the spawn point but has no next point");
  } else {
    problems.push_back("no spawn waypoint");
  }
  // A destroyed first waypoint is reported as an empty route, even if later ones remain.
  if (waypoints.empty() || !waypoints.front()) problems.push_back("no waypoints");
  else if (!waypoints.front()->NextPoint) report(*waypoints.front().Get(), "starts the route but has no next point");
  return problems;
}
