/*
 * Builds the visible surroundings of a level out of plain shapes. BuildBackdrop fills one Backdrop
 * with sky, sun, clouds and a row of distant shapes, while BuildScenery and BuildGround make
 * objects from scaled boxes. Colours and options come from the LevelLook read beforehand, each
 * with a default at the place of use. Positions of the distant shapes and clouds come from
 * Scatter, so a seed gives the same picture at every build.
 */
#include "content/levels/level_look.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/backdrop.h"
#include "engine/render/mesh_renderer.h"
#include "framework/Scripts/Managers/LevelManager.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kLookMember = "look";
// The backdrop stands just behind the building: the camera is tilted, so depth shifts it on screen.
constexpr float kBackdropDepth = 3;

// Alpha is left alone, so darkening a colour does not make it more transparent. Nothing is
// clamped: a factor above 1 can push a channel past 1.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A small repeatable scatter, so that every level keeps its own clouds.
float Scatter(int seed, int i) {
  const float v = std::sin(static_cast<float>(seed * 97 + i * 31) * 12.9898f) * 43758.5453f;
  // Subtracting the floor gives a fraction from 0 up to 1 for negative values too: -2.3 - (-3) is
  // 0.7. Callers scale and shift it into their own range.
  return v - std::floor(v);
}

void Hills(engine::Backdrop& b, float horizon, Color far, Color near, int seed) {
  // Two rows of round hills, each a fan of a half ellipse.
  for (int row = 0; row < 2; ++row) {
    const Color c = row == 0 ? far : near;
    const float height = row == 0 ? 4.5f : 2.8f;
    for (int i = 0; i < 6; ++i) {
      // Hills stand 8.5 apart and stray up to 2 either way; the near row is shifted right by 4 so
      // that its tops fall between those of the far row. The first far hill is centred between -24
      // and -20.
      const float cx = -22 + static_cast<float>(i) * 8.5f + (Scatter(seed, i + row * 10) - 0.5f) * 4 + row * 4;
      // These two draws leave out the row, so hill i has the same width in both rows and its
      // height differs only by the row's factor. Far hills rise 3.15 to 5.4 above the horizon.
      const float rx = 5.5f + Scatter(seed, i + 40) * 3, ry = height * (0.7f + 0.5f * Scatter(seed, i + 60));
      std::vector<Vec2> fan{{cx, horizon - 6}, {cx + rx, horizon - 6}};
      // The outline runs one way round: the foot, 13 points of the arc from the right end over the
      // top to the left, then the left foot. Shuffling the points would make the polygon cross
      // itself.
      for (int k = 0; k <= 12; ++k) {
        const float a = 3.14159265f * static_cast<float>(k) / 12;
        fan.push_back({cx + rx * std::cos(a), horizon + ry * std::sin(a)});
      }
      fan.push_back({cx - rx, horizon - 6});
      b.AddPolygon(fan, c);
    }
  }
}

void City(engine::Backdrop& b, float horizon, Color far, Color near, int seed) {
  for (int row = 0; row < 2; ++row) {
    const Color c = row == 0 ? far : near;
    float x = -26 + row * 1.3f;
    // Towers are laid side by side until the row passes x = 26. Each step is at least 1.6 + 0.25 =
    // 1.85, so the loop ends; the last tower may reach beyond 26. Far towers are 5 to 12 high,
    // near ones 2.6 to 6.6.
    for (int i = 0; x < 26; ++i) {
      const float w = 1.6f + Scatter(seed, i + row * 50) * 2.2f;
      const float h = (row == 0 ? 5.0f : 2.6f) + Scatter(seed, i + 90 + row * 7) * (row == 0 ? 7.0f : 4.0f);
      b.AddPolygon({{x, horizon - 6}, {x + w, horizon - 6}, {x + w, horizon + h}, {x, horizon + h}}, c);
      x += w + 0.25f;
    }
  }
}

void Mountains(engine::Backdrop& b, float horizon, Color far, Color near, Color snow, int seed) {
  for (int i = 0; i < 7; ++i) {
    // Centres are 8 apart with a stray of 1.5, so neighbours are at most 11 apart. Half widths are
    // at least 6 each, so the feet of neighbouring mountains overlap and leave no gap.
    const float cx = -24 + static_cast<float>(i) * 8 + (Scatter(seed, i) - 0.5f) * 3;
    const float h = 7 + Scatter(seed, i + 20) * 6, w = 6 + Scatter(seed, i + 30) * 3;
    const Color c = i % 2 == 0 ? far : near;
    b.AddPolygon({{cx - w, horizon - 6}, {cx + w, horizon - 6}, {cx, horizon + h}}, c);
    // A cap of snow: the top quarter of the same triangle.
    b.AddPolygon({{cx - w * 0.25f, horizon + h * 0.75f}, {cx + w * 0.25f, horizon + h * 0.75f}, {cx, horizon + h}},
                 snow);
  }
}

void Clouds(engine::Backdrop& b, Color color, int count, int seed) {
  for (int i = 0; i < count; ++i) {
    // Clouds are placed without regard to the horizon, at x from -14 to 14 and y from 6 to 20.
    // Each draws on its own index, so raising the count adds clouds without moving the earlier
    // ones. A count of zero or less draws none.
    const float cx = -14 + Scatter(seed, i + 200) * 28, cy = 6 + Scatter(seed, i + 300) * 14;
    const float size = 1.2f + Scatter(seed, i + 400) * 1.2f;
    // A flat bottom of three overlapping puffs and a bigger one on top.
    for (int k = 0; k < 3; ++k)
      b.AddSpot({cx + (static_cast<float>(k) - 1) * size * 1.1f, cy}, {size * 1.1f, size * 0.75f}, color);
    b.AddSpot({cx + size * 0.2f, cy + size * 0.55f}, {size * 1.1f, size * 0.95f}, color);
  }
}

GameObject& ShapeBox(engine::World& w, const std::string& name, engine::Transform& parent, Vec3 localCentre, Vec3 size,
                     const engine::MaterialPtr& material) {
  GameObject& go = w.CreateGameObject(name, &parent);
  // The scale goes on this child and not on the parent, which stays unscaled. That lets the pieces
  // of one building use offsets in plain units without stretching each other.
  go.transform().SetLocalPosition(localCentre);
  go.transform().SetLocalScale(size);
  go.AddComponent<engine::MeshRenderer>(PrimitiveType::Box, material);
  return go;
}

engine::MaterialPtr Surface(const std::string& name, Color color, engine::SurfacePattern pattern) {
  auto m = engine::MakeMaterial(name, color);
  m->pattern = pattern;
  return m;
}

// A building front: the wall itself, a cornice and a parapet along the top, a plinth at the
// foot and a pilaster at each side.
void Building(engine::World& w, const SceneryBox& box, const LevelLook& look, GameObject& go) {
  const TemplateValues& v = look.values;
  engine::Transform& t = go.transform();
  const Vec3 s = box.size;
  ShapeBox(w, box.name + " Face", t, {}, s, Surface(box.name, box.color, box.pattern));
  const auto trim = Surface(box.name + " Trim", v.Color("trim", "#C7B299"), engine::SurfacePattern::None);
  const auto roof = Surface(box.name + " Roof", v.Color("roof", "#C0504D"), engine::SurfacePattern::Siding);
  // Offsets are measured from the centre of the box, and the front faces negative z, away from the
  // backdrop. For a wall 10 high, top is 5: the cornice spans 5.00 to 5.36, the roof 5.35 to 6.55
  // and its edge 6.54 to 6.70. The overlaps of 0.01 keep slits from opening between them.
  const float top = s.y / 2, front = -s.z / 2;
  ShapeBox(w, "Cornice", t, {0, top + 0.18f, front - 0.2f}, {s.x + 0.7f, 0.36f, s.z + 0.6f}, trim);
  ShapeBox(w, "Roof", t, {0, top + 0.95f, 0.1f}, {s.x + 0.3f, 1.2f, s.z + 0.2f}, roof);
  ShapeBox(w, "Roof Edge", t, {0, top + 1.62f, front - 0.1f}, {s.x + 0.5f, 0.16f, s.z + 0.4f}, trim);
  ShapeBox(w, "Plinth", t, {0, -top + 0.3f, front - 0.12f}, {s.x + 0.4f, 0.6f, s.z + 0.24f}, trim);
  for (float side : {-1.0f, 1.0f})
    ShapeBox(w, "Pilaster", t, {side * (s.x / 2 - 0.05f), 0, front - 0.08f}, {0.45f, s.y, s.z + 0.16f}, trim);
}

// A ladder filling the box: two rails at its sides and rungs up its height, in front of a shadowed
// strip of wall.
void Ladder(engine::World& w, const SceneryBox& box, const LevelLook& look, GameObject& go) {
  engine::Transform& t = go.transform();
  const Vec3 s = box.size;
  const auto wood = Surface(box.name, box.color, engine::SurfacePattern::None);
  const auto dark = Surface(box.name + " Rung", Shade(box.color, 0.82f), engine::SurfacePattern::None);
  const auto back = Surface(box.name + " Back", look.values.Color("ladderBack", "#00000000"), engine::SurfacePattern::None);
  // The default colour has zero alpha, so the strip appears only in levels that set "ladderBack".
  if (back->color.a > 0) ShapeBox(w, "Backing", t, {0, 0, s.z / 2}, {s.x * 0.9f, s.y, 0.04f}, back);
  for (float side : {-1.0f, 1.0f})
    ShapeBox(w, "Rail", t, {side * (s.x / 2 - 0.07f), 0, 0}, {0.14f, s.y, 0.16f}, wood);
  // One rung per full half unit, the first 0.25 above the foot. A ladder 3.2 high gets 6 rungs,
  // from -1.35 to 1.15 around its centre; one lower than 0.5 gets rails only.
  const int rungs = static_cast<int>(s.y / 0.5f);
  for (int i = 0; i < rungs; ++i)
    ShapeBox(w, "Rung", t, {0, -s.y / 2 + 0.25f + static_cast<float>(i) * 0.5f, 0}, {s.x - 0.14f, 0.08f, 0.09f},
             dark);
}

}  // namespace

LevelLook LevelLook::Read(const std::string& levelName) {
  return {ReadTemplateValues(std::string(Tandrel::LevelManager::kLevelsFolder) + "/" + levelName, kLookMember)};
}

void BuildBackdrop(engine::World& w, const LevelLook& look, engine::Transform& parent) {
  const TemplateValues& v = look.values;
  GameObject& go = w.CreateGameObject("Backdrop", &parent);
  go.transform().SetPosition({0, 0, kBackdropDepth});
  auto& b = go.AddComponent<engine::Backdrop>();
  const int seed = static_cast<int>(v.Float("seed", 1));
  const float horizon = v.Float("horizon", -4);
  b.AddGradient({-40, horizon, 80, 45}, v.Color("skyTop", "#3FA9F5"), v.Color("skyBottom", "#CFEFFF"));
  // The lower part runs from the sky's bottom colour to the same colour, a flat fill that
  // continues the upper gradient without a seam at the horizon.
  b.AddGradient({-40, horizon - 30, 80, 30}, v.Color("skyBottom", "#CFEFFF"), v.Color("skyBottom", "#CFEFFF"));
  const Color sun = v.Color("sun", "#FFF6C8");
  // The halo is the sun's colour at alpha 0.55 and twice the size, added before the disc it
  // surrounds.
  b.AddSpot({v.Float("sunX", 9), v.Float("sunY", 16)}, {3.2f, 3.2f}, {sun.r, sun.g, sun.b, 0.55f});
  b.AddSpot({v.Float("sunX", 9), v.Float("sunY", 16)}, {1.6f, 1.6f}, sun);
  Clouds(b, v.Color("cloud", "#FFFFFFE6"), static_cast<int>(v.Float("clouds", 6)), seed);
  // Any text other than "city" or "mountains" gives hills, with no error for a misspelling.
  const std::string shapes = v.Text("distant", "hills");
  const Color far = v.Color("distantFar", "#A9D7C0"), near = v.Color("distantNear", "#86C79E");
  if (shapes == "city") City(b, horizon, far, near, seed);
  else if (shapes == "mountains") Mountains(b, horizon, far, near, v.Color("snow", "#F4F8FF"), seed);
  else Hills(b, horizon, far, near, seed);
}

GameObject& BuildScenery(engine::World& w, const SceneryBox& box, const LevelLook& look, engine::Transform& parent) {
  GameObject& go = w.CreateGameObject(box.name, &parent);
  go.transform().SetPosition(box.position);
  if (box.style == "building") Building(w, box, look, go);
  else if (box.style == "ladder") Ladder(w, box, look, go);
  else ShapeBox(w, box.name + " Shape", go.transform(), {}, box.size, Surface(box.name, box.color, box.pattern));
  // The collider sits on the unscaled parent and covers just the box from the level file. Cornice,
  // roof and other trim that stick out of it are only drawn.
  if (box.solid) go.AddComponent<engine::BoxCollider>().SetSize(box.size);
  return go;
}

void BuildGround(engine::World& w, const SceneryBox& floor, const LevelLook& look, engine::Transform& parent) {
  constexpr float kDepth = 30;
  // This is the underside of the floor, where the earth begins. A floor at y = -5 and 1 high gives
  // -5.5, so the ground is centred at -20.5 and reaches down to -35.5. It has no collider; the
  // floor alone carries things.
  const Vec3 top = floor.position - Vec3{0, floor.size.y / 2, 0};
  GameObject& go = w.CreateGameObject("Ground", &parent);
  go.transform().SetPosition(top - Vec3{0, kDepth / 2, 0});
  go.transform().SetLocalScale({floor.size.x + 40, kDepth, floor.size.z});
  go.AddComponent<engine::MeshRenderer>(PrimitiveType::Box,
                                        Surface("Ground", look.values.Color("soil", "#9A6B45"), engine::SurfacePattern::None));
}

}  // namespace content
