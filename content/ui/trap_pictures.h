#pragma once
#include <string>

#include "engine/math/vec.h"
#include "framework/Scripts/Enums.h"

namespace engine {
class World;
}

namespace content::ui {

// The layer of the picture studio, which no screen camera draws.
inline constexpr int kStudioLayer = 30;

// The sprite name under which the picture of a trap kind is drawn.
std::string TrapPictureName(ObstacleType type);

// Pictures of the trap kinds as their buttons show them: a still copy of every kind's model,
// standing in a studio out of sight, drawn once into the picture atlas at `pixels` size.
void BuildTrapPictures(engine::World& world, engine::Vec2 pixels);

}  // namespace content::ui
