#pragma once
#include "engine/core/component.h"

// Marks the colliders of the floor that ends a fall.
class Floor : public engine::Component {};
