#pragma once
#include "content/field/template_values.h"
#include "content/levels/level_asset.h"

namespace engine {
class GameObject;
class Transform;
class World;
}  // namespace engine

namespace content {

// What a level looks like beyond its playing pieces, from the level file's "look" member: the sky,
// the distant shapes, the clouds, the ground under the floor, and the colours of the building.
struct LevelLook {
  TemplateValues values;
  static LevelLook Read(const std::string& levelName);
};

// The sky, the far shapes and the clouds behind the level.
void BuildBackdrop(engine::World& world, const LevelLook& look, engine::Transform& parent);

// A scenery box in its style (a plain box, a building front, a ladder); returns its object.
engine::GameObject& BuildScenery(engine::World& world, const SceneryBox& box, const LevelLook& look,
                                 engine::Transform& parent);

// Earth under the floor down past the bottom of any screen, so that no bare sky shows below it.
void BuildGround(engine::World& world, const SceneryBox& floor, const LevelLook& look, engine::Transform& parent);

}  // namespace content
