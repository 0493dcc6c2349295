#pragma once

namespace engine {
class World;
}

namespace content {

// The decorative coin dropped on every few hits: "GoldCoin".
inline constexpr const char* kGoldTemplate = "GoldCoin";

void RegisterGoldTemplate(engine::World& world);

}  // namespace content
