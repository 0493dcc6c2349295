#pragma once

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace content::modules {

// The shop over the whole canvas, in its three layouts (the manager keeps the one that fits the
// device), closed until opened; and the template of its scroll-hint hand.
void BuildShop(engine::World& world, engine::Transform& canvasRoot);
void RegisterShopTemplates(engine::World& world);

inline constexpr const char* kShopHandTemplate = "ShopHand";

}  // namespace content::modules
