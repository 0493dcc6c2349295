/*
 * Gives the route point's current world position, read from its transform.
 */
#include "game/Scripts/Waypoint.h"

#include "engine/core/transform.h"

engine::Vec3 Waypoint::GetPosition() const { return transform().position(); }
