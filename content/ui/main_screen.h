#pragma once

namespace engine {
class World;
}

namespace content {

// The Main screen of every level: the cameras, the game canvas with the level label, money
// counter, trap buttons, speed bar, play button, end panels and tutorial overlay, and the
// controllers of speed and time. Builds the play button, so it comes before the scene's pools.
void BuildMainScreen(engine::World& world);
// The screen's templates (the flying coin).
void RegisterScreenTemplates(engine::World& world);

inline constexpr const char* kMoneyCoinTemplate = "MoneyCoin";

}  // namespace content
