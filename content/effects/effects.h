#pragma once

namespace engine {
class World;
}

namespace content {

// The effect templates handed out by the particle manager and the pools: "ChibiPopParticle"
// (a burst of spots when a chibi pops) and "GhostText" (a floating money number).
void RegisterEffects(engine::World& world);

}  // namespace content
