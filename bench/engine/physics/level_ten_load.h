#pragma once
#include "bench/engine/physics/physics_load.h"

namespace bench {

// Level 10 played by the built-in player (seed 3): after `warmSeconds` of game time, when its field
// stands, the next `seconds` of physics steps are recorded.
PhysicsLoad RecordLevelTen(double warmSeconds, double seconds);

}  // namespace bench
