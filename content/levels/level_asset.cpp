/*
 * Turns the JSON of a level into a GameLevelScriptable. RegisterLevelAssets hands ReadLevel to the
 * asset registry, and ReadLevel fills the level member by member, with small readers for positions
 * and boxes. Waves are assets of their own, loaded through the current world's resources, so a
 * world must be current while a level is read. Bad data leaves by an exception, never by a false
 * return.
 */
#include "content/levels/level_asset.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace content {
namespace {

engine::Vec3 ReadVec3(const nlohmann::json& j) {
  if (!j.is_array() || j.size() != 3) throw std::runtime_error("a position needs three numbers");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The returned wave is a plain pointer that the level keeps without deleting it. A wave that fails
// to load stops the whole level, so the list never holds null.
LevelDataSO* LoadWave(const std::string& path) {
  auto* wave = engine::World::Current().resources().Load<LevelDataSO>(path);
  if (!wave) throw std::runtime_error("the wave \"" + path + "\" cannot be read");
  return wave;
}

// On an unknown name `out` keeps its former value and the result is false; the caller turns that
// into an error. The comparison is case-sensitive.
bool ParsePattern(const std::string& name, engine::SurfacePattern& out) {
  using engine::SurfacePattern;
  static const std::pair<const char*, SurfacePattern> kNames[] = {
      {"None", SurfacePattern::None},     {"Bricks", SurfacePattern::Bricks}, {"Panels", SurfacePattern::Panels},
      {"Siding", SurfacePattern::Siding}, {"Planks", SurfacePattern::Planks}};
  for (const auto& [text, pattern] : kNames)
    if (name == text) {
      out = pattern;
      return true;
    }
  return false;
}

SceneryBox ReadBox(const nlohmann::json& j, const char* fallbackName) {
  SceneryBox box;
  box.name = j.value("name", std::string(fallbackName));
  box.position = ReadVec3(j.at("position"));
  box.size = ReadVec3(j.at("size"));
  box.color = engine::Color::FromHex(j.value("color", std::string("#FFFFFF")).c_str());
  box.solid = j.value("solid", true);
  box.style = j.value("style", std::string("box"));
  // Checked here because BuildScenery draws every style it does not know as a plain box, so a
  // misspelt "laddder" would otherwise go unnoticed.
  if (box.style != "box" && box.style != "building" && box.style != "ladder")
    throw std::runtime_error("the scenery \"" + box.name + "\" has the unknown style \"" + box.style + "\"");
  const std::string pattern = j.value("pattern", std::string("None"));
  if (!ParsePattern(pattern, box.pattern))
    throw std::runtime_error("the scenery \"" + box.name + "\" has the unknown pattern \"" + pattern + "\"");
  return box;
}

bool ReadLevel(const nlohmann::json& j, GameLevelScriptable& level) {
  level.levelPrefab.name = j.at("levelPrefab").get<std::string>();
  level.isWaveLogicActive = j.value("isWaveLogicActive", true);
  for (const nlohmann::json& path : j.value("waves", nlohmann::json::array()))
    level.waves.push_back(LoadWave(path.get<std::string>()));
  if (j.contains("levelData")) level.levelData = LoadWave(j.at("levelData").get<std::string>());
  // Which member is required depends on the mode: with wave logic on, at least one entry in
  // "waves"; with it off, "levelData". A level with the logic off, three waves and no levelData is
  // refused.
  if (level.isWaveLogicActive ? level.waves.empty() : !level.levelData)
    throw std::runtime_error("the level has no waves");

  level.spawnPosition = ReadVec3(j.at("spawnPosition"));
  const nlohmann::json& route = j.at("route");
  level.speedPerSecond = route.at("speedPerSecond").get<float>();
  level.spawnWaypoint = route.value("spawnWaypoint", std::string());
  for (const nlohmann::json& p : route.at("waypoints")) {
    RoutePoint point;
    point.name = p.at("name").get<std::string>();
    point.position = ReadVec3(p.at("position"));
    // The state may be written as a name or as a number; a number 2 is passed to ParseChibiState
    // as the text "2".
    const std::string state = p.at("state").is_string() ? p.at("state").get<std::string>()
                                                        : std::to_string(p.at("state").get<int>());
    if (!ParseChibiState(state, point.state))
      throw std::runtime_error("waypoint \"" + point.name + "\" names the unknown state \"" + state + "\"");
    // Kept as a name and not checked here: the point it names may come later in the list, and
    // BuildRoute joins them.
    point.next = p.value("next", std::string());
    point.isFallPoint = p.value("isFallPoint", false);
    level.route.push_back(std::move(point));
  }
  level.floor = ReadBox(j.at("floor"), "Floor");
  for (const nlohmann::json& box : j.value("scenery", nlohmann::json::array()))
    level.scenery.push_back(ReadBox(box, "Scenery"));
  level.chibisCollide = j.value("chibisCollide", false);
  return true;
}

}  // namespace

void RegisterLevelAssets(engine::AssetTypes& types) {
  types.Register<GameLevelScriptable>("GameLevelScriptable", ReadLevel);
}

}  // namespace content
