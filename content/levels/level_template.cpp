/*
 * Makes levels available as templates and builds one when its template is used.
 * RegisterLevelTemplates looks briefly into each level file and registers a builder under the
 * levelPrefab name; the builder loads the full level and passes it to BuildLevel. BuildLevel hangs
 * the controller, route, scenery and trap field under one root object and sets which layers
 * collide. The level asset type must be registered first, since files are picked by its name.
 */
#include "content/levels/level_template.h"

#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "content/field/field.h"
#include "content/layers.h"
#include "content/levels/level_asset.h"
#include "content/levels/level_look.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/log.h"
#include "engine/render/mesh_renderer.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "game/Scripts/Chibi/Floor.h"
#include "game/Scripts/LevelController.h"
#include "game/Scripts/Waypoint.h"
#include "game/Scripts/WaypointController.h"

namespace content {
namespace {

using engine::GameObject;

void BuildRoute(engine::World& w, const GameLevelScriptable& level, GameObject& root) {
  GameObject& routeObject = w.CreateGameObject("Route", &root.transform());
  auto& controller = routeObject.AddComponent<WaypointController>();
  controller.speedPerSecond = level.speedPerSecond;
  std::map<std::string, Waypoint*> byName;
  for (const RoutePoint& p : level.route) {
    GameObject& go = w.CreateGameObject(p.name, &routeObject.transform());
    go.transform().SetPosition(p.position);
    auto& waypoint = go.AddComponent<Waypoint>();
    waypoint.CurrentState = p.state;
    waypoint.isFallPoint = p.isFallPoint;
    byName[p.name] = &waypoint;
  }
  // Links need a second pass because a point may lead to one listed later. With A leading to B,
  // B's Waypoint does not exist yet when A is created. An unknown name is logged and its link left
  // unset, so the rest of the route still works.
  for (const RoutePoint& p : level.route) {
    if (p.next.empty()) continue;
    auto it = byName.find(p.next);
    if (it == byName.end())
      engine::LogError("Level " + level.name + ": waypoint \"" + p.name + "\" leads to the unknown \"" + p.next + "\"");
    else
      byName[p.name]->NextPoint = it->second;
  }
  // An empty or unknown name leaves the controller's spawnWaypoint as it was, without a log entry.
  if (auto it = byName.find(level.spawnWaypoint); it != byName.end()) controller.spawnWaypoint = it->second;
}

GameObject& BuildLevel(engine::World& w, const GameLevelScriptable& level) {
  GameObject& root = w.CreateGameObject(level.levelPrefab.name);
  auto& controller = root.AddComponent<LevelController>();
  controller.isWaveLogicActive = level.isWaveLogicActive;
  controller.wavelevelDatas = level.waves;
  controller.levelData = level.levelData;
  GameObject& spawn = w.CreateGameObject("Spawn Position", &root.transform());
  spawn.transform().SetPosition(level.spawnPosition);
  // The controller refers to this transform, so the spawn object has to live as long as the
  // controller; both belong to the same root.
  controller.spawnPos = &spawn.transform();

  BuildRoute(w, level, root);
  const LevelLook look = LevelLook::Read(level.name);
  BuildBackdrop(w, look, root.transform());
  GameObject& floor = BuildScenery(w, level.floor, look, root.transform());
  // Set on the object BuildScenery returns, because that one carries the collider; the drawn
  // shapes are its children.
  floor.SetLayer(kFloorLayer);
  floor.AddComponent<Floor>();
  BuildGround(w, level.floor, look, root.transform());
  for (const SceneryBox& box : level.scenery) BuildScenery(w, box, look, root.transform());
  // The flag is passed in both cases because the setting belongs to the physics and not to the
  // level: a level with collisions on must undo what an earlier one switched off.
  engine::Physics::IgnoreLayerCollision(kChibiLayer, kChibiLayer, !level.chibisCollide);
  // A chibi's hit volume answers traps, balls and the floor only: its own bones and other chibis
  // would be overlaps nobody listens to, tested every step.
  engine::Physics::IgnoreLayerCollision(kChibiTriggerLayer, kChibiLayer);
  engine::Physics::IgnoreLayerCollision(kChibiTriggerLayer, kChibiTriggerLayer);
  BuildTrapField(w, level, root);
  return root;
}

}  // namespace

void RegisterLevelTemplates(engine::World& world) {
  // Only a level that is played is read whole: here each file gives just its type and template name.
  engine::Resources& resources = world.resources();
  // Asked of the registry, so the name compared below cannot drift from the one used at
  // registration.
  const std::string levelType = world.assetTypes().NameOf<GameLevelScriptable>();
  const std::string folder = Tandrel::LevelManager::kLevelsFolder;
  for (const std::string& name : resources.JsonNames(folder)) {
    const std::string path = folder + "/" + name;
    nlohmann::json top;
    resources.ReadMembers(path, {"type", "levelPrefab"}, top);
    // Compared as JSON values, so a file whose type is missing or is not a string simply differs
    // and is passed over in silence.
    if (top.value("type", nlohmann::json()) != levelType) continue;
    const nlohmann::json prefab = top.value("levelPrefab", nlohmann::json());
    // A level without a usable name is logged and skipped, and the remaining files are still
    // registered.
    if (!prefab.is_string()) {
      engine::LogError("Level " + name + ": no \"levelPrefab\" naming its template");
      continue;
    }
    // The path is captured by copy because the builder runs long after this loop variable is gone.
    // Errors inside the level therefore show up when it is built, not at registration.
    world.templates().Register(prefab.get<std::string>(), [path](engine::World& w) -> GameObject& {
      auto* data = w.resources().Load<GameLevelScriptable>(path);
      if (!data) throw std::runtime_error("the level \"" + path + "\" cannot be read");
      return BuildLevel(w, *data);
    });
  }
}

}  // namespace content
