#pragma once

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace content {

// The advertising pieces of the game scene. The survivors (mediation adapter, banner canvas, ad
// overlay, ad facade, interstitial clock) are placed in every load of the scene: the first copies
// live on across loads, later copies hand the new hub to them and remove themselves.
void BuildAdSurvivors(engine::World& world);
// On the game canvas: the coffee-break panel (over everything else on it) and the rate-us request.
void BuildCoffeeBreak(engine::World& world, engine::Transform& canvasRoot);
// The small "Ad break" bar that fills towards the next coffee break, under the top bar.
void BuildCoffeeBreakLoadingBar(engine::World& world, engine::Transform& safeArea);

}  // namespace content
