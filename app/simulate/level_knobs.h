#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app::simulate {

// What a designer set for one level, read from the resources: the causes beside the outcomes.
struct LevelKnobs {
  int level = 0;
  int waves = 0;
  // chibis released over all waves, and the health of the first and of the last wave's chibis
  int chibis = 0;
  int healthFirst = 0, healthLast = 0;
  // sum over the waves of chibis x health: the damage the traps must deal
  int hitPoints = 0;
  // the route's climbing speed (units a second), the cells of the field, and how far above the
  // floor chibis are dropped
  double speed = 0;
  // the way a chibi goes from the spawn point to the drop point
  double route = 0;
  int cells = 0;
  double drop = 0;
  // the same on every level today, shown so a change to them shows beside the figures
  int startMoney = 0;
  int cheapestTrap = 0;
  int deathPrice = 0;
  int damageMoney = 0;
};

// The knobs of levels first..last in a resources folder; a level that cannot be read keeps zeros.
std::vector<LevelKnobs> ReadKnobs(const std::filesystem::path& resources, int first, int last);

nlohmann::ordered_json ToJson(const LevelKnobs& knobs);
LevelKnobs KnobsFromJson(const nlohmann::json& json);

// The knobs that set a level apart from its neighbours, in words: "chibis 62 against 44-50 around it".
std::vector<std::string> KnobsApart(const LevelKnobs& level, const std::vector<const LevelKnobs*>& neighbours);

// Every file below a folder, by path relative to it, with a hash of its content.
std::map<std::string, std::string> FileHashes(const std::filesystem::path& dir);
// A hash of one file's content; empty when it cannot be read.
std::string FileHash(const std::filesystem::path& file);

}  // namespace app::simulate
