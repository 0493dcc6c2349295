#pragma once
// Rays live with the engine's math; cameras make them, physics casts them.
#include "engine/math/ray.h"
