#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "game/Scripts/Chibi/ChibiState.h"

// One point of the route: the state a chibi takes when it arrives here, and the point after it.
class Waypoint : public engine::Component {
 public:
  ChibiState CurrentState = ChibiState::Running;
  // Marks the drop point for the level designer; no behaviour reads it.
  bool isFallPoint = false;
  // Empty at the end of the route, or once the point after it is destroyed.
  engine::Ref<Waypoint> NextPoint;

  engine::Vec3 GetPosition() const;
};
