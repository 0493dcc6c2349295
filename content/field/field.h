#pragma once
#include <string>

#include "framework/Scripts/PoolingSystem/Pool.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

class GameLevelScriptable;

// The pooled ball of the throwers.
inline constexpr const char* kBallTemplate = "Ball";
// The trap data assets, one per kind: "Obstacles/<kind name>".
inline constexpr const char* kObstaclesFolder = "Obstacles";

// The trap data asset type, the seven trap templates named in PrefabManager.json, and the ball.
void RegisterField(engine::World& world);

// The seven trap kinds, numbered as ObstacleType; the template a kind is built from (null for a
// number that names none).
inline constexpr int kTrapKindCount = 7;
const char* TrapTemplateName(ObstacleType type);

// The trap field of a level, from the "field" member of its file: the grid of cells, the drag
// surface, the trash can, the saved layout, the spawner and the placement input, beneath `levelRoot`.
void BuildTrapField(engine::World& world, const GameLevelScriptable& level, engine::GameObject& levelRoot);

// The ball pool of the game scene.
Tandrel::Pool BallPool();

}  // namespace content
