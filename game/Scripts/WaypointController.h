#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/Scripts/Waypoint.h"

// The route's root: answers the hub's route queries while enabled.
class WaypointController : public engine::Component {
 public:
  engine::Ref<Waypoint> spawnWaypoint;
  float speedPerSecond = 1;
  // Every waypoint on this object and beneath it, in hierarchy order, collected when created
  // (a destroyed one reads as none).
  std::vector<engine::Ref<Waypoint>> waypoints;

  // None for an index outside the route.
  Waypoint* GetWayPoint(int waypointIndex);
  Waypoint* GetSpawnWaypoint();
  float GetSpeedPerSecond() const { return speedPerSecond; }

  // The route's broken points, each logged once with its name; empty for a sound route.
  std::vector<std::string> CheckRoute() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
