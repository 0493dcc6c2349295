// The trap field of a level: cells, drag surface and trash can from the level file's "field" member,
// with the components that make it play.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "content/field/field.h"
#include "content/field/field_layers.h"
#include "content/field/template_values.h"
#include "content/layers.h"
#include "content/levels/level_asset.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/log.h"
#include "engine/render/mesh_renderer.h"
#include "framework/Scripts/Managers/LevelManager.h"
#include "framework/Scripts/TandrelManagers.h"
#include "game/Scripts/Grid/CellController.h"
#include "game/Scripts/Grid/GridManager.h"
#include "game/Scripts/Grid/InputManager.h"
#include "game/Scripts/Grid/TrashCan.h"
#include "game/Scripts/Grid/TrashCanLight.h"
#include "game/Scripts/Obstacle/GameDataController.h"
#include "game/Scripts/Obstacle/ObstacleDataSO.h"
#include "game/Scripts/Obstacle/ObstacleSpawner.h"

namespace content {

// Defined in trap_templates.cpp and declared here by hand, since field.h does not offer it. It has
// to stand outside the unnamed namespace below: inside, it would name a different function, local
// to this file, and the call in RegisterField would not reach the real one.
void RegisterTrapTemplates(engine::World& world);

namespace {

using engine::GameObject;
using engine::PrimitiveType;
using engine::Vec3;

constexpr int kBallPoolSize = 4;
constexpr const char* kFieldMember = "field";

// How a cell's slot is drawn: a dark back set into the wall, a raised frame round it and the
// shadow its upper and right edges cast inside (the light comes from the upper right).
struct SlotLook {
  // The order counts: SlotLookOf fills the struct by position, back first, then frame, then shade.
  engine::MaterialPtr back, frame, shade;
};

// Called once per field, so all its cells share the same three materials and a change to one of
// them shows in every slot.
SlotLook SlotLookOf(const TemplateValues& field) {
  auto shade = engine::MakeMaterial("Cell Shade", field.Color("cellShadeColor", "#0000004D"));
  return {engine::MakeMaterial("Cell Tile", field.Color("cellColor", "#E4DDCF")),
          engine::MakeMaterial("Cell Frame", field.Color("cellFrameColor", "#FFFFFF")), shade};
}

GameObject& Cell(engine::World& w, GameObject& field, int gridId, Vec3 position, Vec3 size, float tileDepth,
                 const SlotLook& look) {
  GameObject& go = w.CreateGameObject("Cell " + std::to_string(gridId), &field.transform());
  go.SetLayer(kCellLayer);
  // The position is set in world space, while the pieces made by `shape` below are placed relative
  // to the cell.
  go.transform().SetPosition(position);
  // The only collider of the cell. The drawn pieces have none, so a ray cast on the cell layer
  // hits the object that also carries the CellController.
  go.AddComponent<engine::BoxCollider>().SetSize(size);
  go.AddComponent<CellController>().Init(gridId);
  auto shape = [&](const char* name, PrimitiveType type, Vec3 at, Vec3 scale, const engine::MaterialPtr& m) {
    GameObject& s = w.CreateGameObject(name, &go.transform());
    s.transform().SetLocalPosition(at);
    s.transform().SetLocalScale(scale);
    s.AddComponent<engine::MeshRenderer>(type, m);
  };
  // The slot is drawn at 92% of the cell, which leaves a gap to its neighbours: the default 1.5 x
  // 2.2 cell gets a 1.38 x 2.024 tile.
  const float wi = size.x * 0.92f, hi = size.y * 0.92f;
  // The tile on the wall behind the cell shows where a trap can stand.
  shape("Tile", PrimitiveType::Quad, {0, 0, tileDepth}, {wi, hi, 1}, look.back);
  constexpr float kFrame = 0.09f, kFrameDepth = 0.22f, kShade = 0.16f;
  // Smaller z is nearer to the camera. The frame's back lies flush with the tile and its front
  // stands out by the full frame depth: with a tile at 1.38 the centre is at 1.27 and the bars
  // reach from 1.16 to 1.38.
  const float fz = tileDepth - kFrameDepth / 2;
  // The upper and lower bars are longer by one frame width at both ends and so fill the corners;
  // the side bars are only as tall as the tile, and no two bars overlap.
  shape("Frame", PrimitiveType::Box, {0, hi / 2 + kFrame / 2, fz}, {wi + 2 * kFrame, kFrame, kFrameDepth}, look.frame);
  shape("Frame", PrimitiveType::Box, {0, -hi / 2 - kFrame / 2, fz}, {wi + 2 * kFrame, kFrame, kFrameDepth}, look.frame);
  shape("Frame", PrimitiveType::Box, {-wi / 2 - kFrame / 2, 0, fz}, {kFrame, hi, kFrameDepth}, look.frame);
  shape("Frame", PrimitiveType::Box, {wi / 2 + kFrame / 2, 0, fz}, {kFrame, hi, kFrameDepth}, look.frame);
  // The strips float just in front of the tile, since at equal depth the two surfaces would
  // flicker. The side strip begins where the top one ends, so the translucent colour is not laid
  // twice in the corner.
  shape("Shade", PrimitiveType::Quad, {0, hi / 2 - kShade / 2, tileDepth - 0.01f}, {wi, kShade, 1}, look.shade);
  shape("Shade", PrimitiveType::Quad, {wi / 2 - kShade / 2, -kShade / 2, tileDepth - 0.011f}, {kShade, hi - kShade, 1},
        look.shade);
  return go;
}

GameObject& Trash(engine::World& w, GameObject& field, const TemplateValues& values) {
  GameObject& go = w.CreateGameObject("Trash Can", &field.transform());
  go.SetLayer(kTrashLayer);
  go.transform().SetPosition(values.Vec3("position", {3.6f, -5.5f, 0}));
  // This box takes the finger's ray for the whole can; the shapes below are only drawn.
  go.AddComponent<engine::BoxCollider>().SetSize(values.Vec3("size", {1.4f, 1.7f, 1}));
  go.AddComponent<TrashCan>();
  auto body = engine::MakeMaterial("Trash Can", values.Color("color", "#5B6573"));
  auto lid = engine::MakeMaterial("Trash Lid", values.Color("lidColor", "#3C434D"));
  auto stripe = engine::MakeMaterial("Trash Stripe", values.Color("stripeColor", "#E9EDF2"));
  auto shape = [&](engine::Transform& parent, Vec3 at, Vec3 scale, const engine::MaterialPtr& m) {
    GameObject& s = w.CreateGameObject("Shape", &parent);
    s.transform().SetLocalPosition(at);
    s.transform().SetLocalScale(scale);
    s.AddComponent<engine::MeshRenderer>(PrimitiveType::Box, m);
  };
  shape(go.transform(), {0, -0.1f, 0}, {1.0f, 1.2f, 0.8f}, body);
  // The lid with its handle, hinged at its left edge so that it can lift open.
  GameObject& cover = w.CreateGameObject("Lid", &go.transform());
  // The lid's origin is its hinge, at x -0.58. Its plate is shifted back by 0.58 and is 1.16 wide,
  // so it spans -0.58 to 0.58 when closed, and turning this one object swings plate and handle
  // together.
  cover.transform().SetLocalPosition({-0.58f, 0.57f, 0});
  shape(cover.transform(), {0.58f, 0, 0}, {1.16f, 0.14f, 0.9f}, lid);
  shape(cover.transform(), {0.58f, 0.13f, 0}, {0.34f, 0.1f, 0.2f}, lid);
  for (float x : {-0.25f, 0.0f, 0.25f}) shape(go.transform(), {x, -0.1f, -0.41f}, {0.08f, 0.9f, 0.02f}, stripe);
  auto& light = go.AddComponent<TrashCanLight>();
  // The light gets the very materials the shapes are drawn with, not copies, so what it changes in
  // them shows on the can. The stripes' material is not in the list.
  light.materials = {body, lid};
  light.lid = &cover.transform();
  light.glow = values.Color("glowColor", "#C8461E");
  return go;
}

// Cells with a unique, non-negative grid id, in file order; others are left out with a log line.
void BuildCells(engine::World& w, const std::string& level, const TemplateValues& field, GameObject& root,
                GridManager& grid) {
  const Vec3 size = field.Vec3("cellSize", {1.5f, 2.2f, 0.1f});
  const float tileDepth = field.Float("tileDepth", 1.38f);
  const SlotLook slot = SlotLookOf(field);
  auto cells = field.json().find("cells");
  // A field without usable cells is not fatal: the grid stays empty and BuildTrapField still adds
  // the drag surface, the trash can and the controllers.
  if (cells == field.json().end() || !cells->is_array() || cells->empty()) {
    engine::LogError("Level " + level + ": the trap field has no cells");
    return;
  }
  std::set<int> taken;
  for (const nlohmann::json& entry : *cells) {
    TemplateValues cell(entry, "Level " + level + " cell");
    auto id = entry.is_object() ? entry.find("gridId") : entry.end();
    // A number written as 3.0 is a floating-point value in JSON terms and is refused here, as is
    // "3" in quotes.
    if (!entry.is_object() || id == entry.end() || !id->is_number_integer()) {
      engine::LogError("Level " + level + ": a cell without a whole-number gridId is left out");
      continue;
    }
    const int gridId = id->get<int>();
    // The sign is tested first, so a negative id never enters `taken`. The first cell with an id
    // keeps it: the ids 0, 1, 1, -2 give the cells 0 and 1 and two log lines.
    if (gridId < 0 || !taken.insert(gridId).second) {
      engine::LogError("Level " + level + ": the grid id " + std::to_string(gridId) +
                       (gridId < 0 ? " is negative" : " is given to two cells") + "; the cell is left out");
      continue;
    }
    GameObject& go = Cell(w, root, gridId, cell.Vec3("position", {}), size, tileDepth, slot);
    // The index in this list is not the grid id: a file listing the ids 5 and 2 puts cell 5 at
    // index 0. Code that wants an id has to ask the cell.
    grid.cells.push_back(go.GetComponent<CellController>());
  }
}

}  // namespace

void ApplyFieldCollisionMatrix() {
  using engine::Physics;
  // Cuts the three ray-cast layers off from all 32 layers, themselves included. Ray casts choose
  // their targets by layer mask instead.
  for (int layer : {kCellLayer, kTrashLayer, kDragLayer})
    for (int other = 0; other < 32; ++other) Physics::IgnoreLayerCollision(layer, other);
  // Solid parts push ragdolls and balls; contact volumes meet only the chibis' hit volumes.
  for (int other = 0; other < 32; ++other) {
    // The last argument says whether the pair is ignored, so the condition names the exceptions:
    // solid parts keep touching the chibi and ball layers and nothing else, not even other traps.
    Physics::IgnoreLayerCollision(kObstacleLayer, other, other != kChibiLayer && other != kBallLayer);
    Physics::IgnoreLayerCollision(kObstacleTriggerLayer, other, other != kChibiTriggerLayer);
  }
  // Switches these pairs on explicitly, whatever they were set to before. Ball against ball is
  // among them, so thrown balls bounce off each other.
  for (int other : {kDefaultLayer, kChibiLayer, kChibiTriggerLayer, kFloorLayer, kObstacleLayer, kBallLayer})
    Physics::IgnoreLayerCollision(kBallLayer, other, false);
}

// ReadTemplateValues goes through the current world, so `w` has to be that world when this is
// called.
void BuildTrapField(engine::World& w, const GameLevelScriptable& level, GameObject& levelRoot) {
  ApplyFieldCollisionMatrix();
  const std::string path = std::string(Tandrel::LevelManager::kLevelsFolder) + "/" + level.name;
  const TemplateValues field = ReadTemplateValues(path, kFieldMember);
  GameObject& root = w.CreateGameObject("Trap Field", &levelRoot.transform());
  auto& grid = root.AddComponent<GridManager>();
  BuildCells(w, level.name, field, root, grid);

  // Child yields an empty set of values when the member is absent, so the drag surface and the
  // trash can exist in every field, at their built-in places if the level says nothing.
  const TemplateValues dragValues = field.Child("dragSurface");
  GameObject& drag = w.CreateGameObject("Drag Surface", &root.transform());
  drag.SetLayer(kDragLayer);
  drag.transform().SetPosition(dragValues.Vec3("position", {0, 0, 0}));
  drag.AddComponent<engine::BoxCollider>().SetSize(dragValues.Vec3("size", {16, 22, 0.1f}));
  Trash(w, root, field.Child("trashCan"));

  auto& data = root.AddComponent<GameDataController>();
  // Without a registry the field is still built and `dataManager` keeps its initial value.
  if (auto* registry = Tandrel::TandrelManagers::Instance()) data.dataManager = registry->DataManager();
  root.AddComponent<ObstacleSpawner>();
  auto& input = root.AddComponent<InputManager>();
  // One bit per mask, so that a ray meant for cells cannot be stopped by the drag surface or the
  // can: layer 11 gives 2048, layer 12 gives 4096 and layer 13 gives 8192.
  input.placementLayerMask = 1u << kCellLayer;
  input.trashLayerMask = 1u << kTrashLayer;
  input.dragLayerMask = 1u << kDragLayer;
}

// The pool names its template by text. That template is registered only along with the ball
// thrower's, so the pool depends on that kind's asset having loaded.
Tandrel::Pool BallPool() { return {Tandrel::PoolType::Ball, {kBallTemplate}, kBallPoolSize}; }

// The order matters: RegisterTrapTemplates loads ObstacleDataSO assets at once, and their type has
// to be known to the world by then.
void RegisterField(engine::World& world) {
  RegisterObstacleAssets(world.assetTypes());
  RegisterTrapTemplates(world);
}

}  // namespace content
