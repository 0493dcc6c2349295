#pragma once

namespace engine {
class World;
}

namespace content {

// The pooled chibi: "Chibi".
inline constexpr const char* kChibiTemplate = "Chibi";

void RegisterChibiTemplate(engine::World& world);

}  // namespace content
