#pragma once
#include <string>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/material.h"
#include "framework/Scripts/LevelScriptable.h"
#include "game/Scripts/Chibi/ChibiState.h"
#include "game/Scripts/LevelDataSO.h"

namespace content {

// One point of a level's route as the level file gives it.
struct RoutePoint {
  std::string name;
  engine::Vec3 position;
  ChibiState state = ChibiState::Running;
  std::string next;  // empty at the end of the route
  bool isFallPoint = false;
};

// A box of the level's scenery: the floor, the climbing wall, the ledge.
struct SceneryBox {
  std::string name;
  engine::Vec3 position;
  engine::Vec3 size{1, 1, 1};
  engine::Color color;
  bool solid = true;
  // How it is drawn: "box" (a plain box), "building" (a wall with a roof line and a plinth) or
  // "ladder" (two rails and rungs filling the box).
  std::string style = "box";
  engine::SurfacePattern pattern = engine::SurfacePattern::None;
};

// A level of the game: its template name, waves, route and scenery ("Levels/Level N").
// Refused when it has nothing to play or a wave cannot be read.
class GameLevelScriptable : public engine::CloneableAsset<GameLevelScriptable, Tandrel::LevelScriptable> {
 public:
  bool isWaveLogicActive = true;
  std::vector<LevelDataSO*> waves;
  LevelDataSO* levelData = nullptr;
  engine::Vec3 spawnPosition;
  float speedPerSecond = 3;
  std::string spawnWaypoint;
  std::vector<RoutePoint> route;
  SceneryBox floor;
  std::vector<SceneryBox> scenery;
  // Whether falling chibis knock into each other.
  bool chibisCollide = false;
};

void RegisterLevelAssets(engine::AssetTypes& types);

}  // namespace content
