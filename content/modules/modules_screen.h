#pragma once

namespace engine {
class Transform;
class World;
}  // namespace engine

namespace content::modules {

// The Main screen's row of module controls under the top bar: the settings gear, the ticket count
// (opening the shop at its ticket tab) and the shop button.
void BuildModuleHud(engine::World& world, engine::Transform& safe);
// The pop-ups over everything else: the settings panel and the shop.
void BuildModulePanels(engine::World& world, engine::Transform& canvasRoot);
void RegisterModules(engine::World& world);

}  // namespace content::modules
