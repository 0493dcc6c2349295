/*
 * Collects the settings of game levels from the JSON files in a resources folder and names those
 * that differ from a level's neighbours. ReadKnobs opens one money file for the whole call, then a
 * level file per level and the wave files it names, and folds them into flat LevelKnobs records.
 * ToJson and KnobsFromJson carry a record to a summary and back, and KnobsApart compares records
 * in memory. The two hash functions stand apart from this: they fingerprint file contents so that
 * two sets of files can be compared.
 */
#include "app/simulate/level_knobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "game/Scripts/Obstacle/GameDataController.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

// A knob more than this share beyond its neighbours' range sets a level apart.
constexpr double kApart = 0.12;

// A missing file gives a null value and malformed text gives a discarded one, without an
// exception. Both fail is_object(), so callers need no other test.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return nlohmann::json();
  return nlohmann::json::parse(in, nullptr, false);
}

// Falls back when j is no object, the name is missing or its value is no number. Asking for an int
// cuts off a fraction, so 2.7 becomes 2.
template <class T>
T Get(const nlohmann::json& j, const char* name, T fallback) {
  if (!j.is_object() || !j.contains(name) || !j[name].is_number()) return fallback;
  return j[name].get<T>();
}

// Whole values print without decimals and others with one: 44 gives "44" and 3.14 gives "3.1".
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, v == std::floor(v) ? "%.0f" : "%.1f", v);
  return text;
}

}  // namespace

std::vector<LevelKnobs> ReadKnobs(const fs::path& resources, int first, int last) {
  const nlohmann::json money = ReadJson(resources / "ScriptableManagers" / "MoneyManager.json");
  // Zero stands for no cost found yet, so entries that cost nothing are passed over: costs of 0,
  // 150 and 100 give 100.
  int cheapest = 0;
  if (money.is_object() && money.contains("obstacleCosts") && money["obstacleCosts"].is_array())
    for (const auto& c : money["obstacleCosts"]) {
      const int cost = Get<int>(c, "cost", 0);
      if (cost > 0 && (cheapest == 0 || cost < cheapest)) cheapest = cost;
    }
  std::vector<LevelKnobs> out;
  // Adds one record per level in ascending order, readable or not, so the result has last - first
  // + 1 entries, or none when first is above last.
  for (int level = first; level <= last; ++level) {
    LevelKnobs k;
    k.level = level;
    k.startMoney = GameDataController::kStartGold;
    k.cheapestTrap = cheapest;
    k.deathPrice = Get<int>(money, "deathPrice", 0);
    k.damageMoney = Get<int>(money, "damageMoneyMultiplier", 0);
    const nlohmann::json j = ReadJson(resources / "Levels" / ("Level " + std::to_string(level) + ".json"));
    // The level number and the money settings are already filled in here; just the figures from
    // the level's own file stay zero.
    if (!j.is_object()) {
      out.push_back(k);
      continue;
    }
    if (j.contains("waves") && j["waves"].is_array()) {
      for (const auto& name : j["waves"]) {
        if (!name.is_string()) continue;
        // Wave names are paths relative to the resources folder, without the extension. A wave
        // file that cannot be read still counts as a wave, with no chibis and no health.
        const nlohmann::json wave = ReadJson(resources / (name.get<std::string>() + ".json"));
        const int health = Get<int>(wave, "chibiHealth", 0), count = Get<int>(wave, "chibiCount", 0);
        // Has to come before the count goes up, as a count of zero marks the first wave.
        if (k.waves == 0) k.healthFirst = health;
        k.healthLast = health;
        ++k.waves;
        k.chibis += count;
        // Two waves of 10 chibis with 100 health and 12 with 150 add up to 1000 + 1800 = 2800.
        k.hitPoints += health * count;
      }
    }
    if (j.contains("route") && j["route"].is_object()) {
      const auto& route = j["route"];
      k.speed = Get<double>(route, "speedPerSecond", 0);
      // From the spawn waypoint along each "next" to the fall point.
      std::map<std::string, const nlohmann::json*> byName;
      // The map points into j, which must stay alive and unchanged during the walk. When two
      // waypoints share a name, the later one is kept.
      if (route.contains("waypoints") && route["waypoints"].is_array())
        for (const auto& p : route["waypoints"])
          if (p.is_object() && p.contains("name") && p["name"].is_string()) byName[p["name"].get<std::string>()] = &p;
      // A missing or non-numeric coordinate counts as 0.
      auto at = [](const nlohmann::json& p, size_t i) {
        return p.contains("position") && p["position"].is_array() && p["position"].size() > i &&
                       p["position"][i].is_number()
                   ? p["position"][i].get<double>()
                   : 0.0;
      };
      std::string name = route.value("spawnWaypoint", std::string());
      double length = 0;
      // The step limit ends the walk when the waypoints form a loop; a plain chain of n points
      // needs n - 1 steps.
      for (size_t steps = 0; steps < byName.size() && byName.count(name); ++steps) {
        const nlohmann::json& p = *byName[name];
        const std::string next = p.value("next", std::string());
        // A "next" that names no listed waypoint marks the end of the route.
        if (!byName.count(next)) break;
        const nlohmann::json& q = *byName[next];
        // Straight distance in three dimensions: from (0, 0, 0) to (2, 3, 6) adds 7.
        length += std::hypot(at(q, 0) - at(p, 0), at(q, 1) - at(p, 1), at(q, 2) - at(p, 2));
        name = next;
      }
      k.route = std::round(length * 10) / 10;
      // With several fall points, the last one in the list sets the drop.
      if (route.contains("waypoints") && route["waypoints"].is_array())
        for (const auto& p : route["waypoints"])
          if (p.is_object() && p.value("isFallPoint", false) && p.contains("position") && p["position"].is_array() &&
              p["position"].size() >= 2 && p["position"][1].is_number()) {
            // Stands in for the floor's height when the level gives no usable spawnPosition.
            double floor = -6.63;
            if (j.contains("spawnPosition") && j["spawnPosition"].is_array() && j["spawnPosition"].size() >= 2 &&
                j["spawnPosition"][1].is_number())
              floor = j["spawnPosition"][1].get<double>();
            // Rounded to a tenth: a fall point at height 3.4 over a floor at -6.63 gives 10.03,
            // kept as 10.
            k.drop = std::round((p["position"][1].get<double>() - floor) * 10) / 10;
          }
    }
    if (j.contains("field") && j["field"].is_object() && j["field"].contains("cells") && j["field"]["cells"].is_array())
      k.cells = static_cast<int>(j["field"]["cells"].size());
    out.push_back(k);
  }
  return out;
}

// The names here must match those KnobsFromJson looks up, since a name it does not find reads back
// as 0.
nlohmann::ordered_json ToJson(const LevelKnobs& k) {
  return {{"level", k.level},           {"waves", k.waves},         {"chibis", k.chibis},
          {"healthFirst", k.healthFirst}, {"healthLast", k.healthLast}, {"hitPoints", k.hitPoints},
          {"speed", k.speed},           {"route", k.route},         {"cells", k.cells},         {"drop", k.drop},
          {"startMoney", k.startMoney}, {"cheapestTrap", k.cheapestTrap}, {"deathPrice", k.deathPrice},
          {"damageMoney", k.damageMoney}};
}

LevelKnobs KnobsFromJson(const nlohmann::json& j) {
  LevelKnobs k;
  k.level = Get<int>(j, "level", 0);
  k.waves = Get<int>(j, "waves", 0);
  k.chibis = Get<int>(j, "chibis", 0);
  k.healthFirst = Get<int>(j, "healthFirst", 0);
  k.healthLast = Get<int>(j, "healthLast", 0);
  k.hitPoints = Get<int>(j, "hitPoints", 0);
  k.speed = Get<double>(j, "speed", 0);
  k.route = Get<double>(j, "route", 0);
  k.cells = Get<int>(j, "cells", 0);
  k.drop = Get<double>(j, "drop", 0);
  k.startMoney = Get<int>(j, "startMoney", 0);
  k.cheapestTrap = Get<int>(j, "cheapestTrap", 0);
  k.deathPrice = Get<int>(j, "deathPrice", 0);
  k.damageMoney = Get<int>(j, "damageMoney", 0);
  return k;
}

// The allowed range runs from the lowest neighbour less kApart to the highest plus kApart. Without
// neighbours there is nothing to compare with and the list is empty.
std::vector<std::string> KnobsApart(const LevelKnobs& level, const std::vector<const LevelKnobs*>& neighbours) {
  // Exactly one of the two member pointers is set per entry, which lets one loop handle both
  // double and int fields.
  struct Knob {
    const char* name;
    double LevelKnobs::*real;
    int LevelKnobs::*whole;
  };
  static const Knob kKnobs[] = {
      {"hit points", nullptr, &LevelKnobs::hitPoints}, {"chibis", nullptr, &LevelKnobs::chibis},
      {"waves", nullptr, &LevelKnobs::waves},          {"last wave's health", nullptr, &LevelKnobs::healthLast},
      {"cells", nullptr, &LevelKnobs::cells},          {"climb speed", &LevelKnobs::speed, nullptr},
      {"route length", &LevelKnobs::route, nullptr},
      {"drop height", &LevelKnobs::drop, nullptr},     {"start money", nullptr, &LevelKnobs::startMoney},
      {"cheapest trap", nullptr, &LevelKnobs::cheapestTrap},
  };
  std::vector<std::string> out;
  if (neighbours.empty()) return out;
  for (const Knob& knob : kKnobs) {
    auto value = [&](const LevelKnobs& k) {
      return knob.real ? k.*knob.real : static_cast<double>(k.*knob.whole);
    };
    double low = value(*neighbours.front()), high = low;
    for (const LevelKnobs* n : neighbours) {
      low = std::min(low, value(*n));
      high = std::max(high, value(*n));
    }
    const double v = value(level);
    // With neighbours at 44 and 50 the range is 38.72 to 56, so 62 is named and 39 is not. When
    // the neighbours all have 0, a positive value is named.
    if (v > high * (1 + kApart) || v < low * (1 - kApart)) {
      std::string around = Num(low);
      // Compares the printed forms, so 3.01 and 3.04 show as a single "3.0" and not as a range.
      if (Num(high) != around) around += "-" + Num(high);
      out.push_back(std::string(knob.name) + " " + Num(v) + " against " + around);
    }
  }
  return out;
}

std::string FileHash(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  // FNV-1a, 64 bits: enough to tell two builds or two data files apart.
  uint64_t h = 1469598103934665603ull;
  char buffer[1 << 16];
  // The last read usually comes up short and ends the loop, but gcount() still tells how many
  // bytes it brought, so the tail is hashed too.
  while (in) {
    in.read(buffer, sizeof buffer);
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      // Without the cast, a byte above 127 could be sign-extended and flip the upper bits as well.
      h ^= static_cast<unsigned char>(buffer[i]);
      h *= 1099511628211ull;
    }
  }
  // Holds sixteen hex digits and the terminator; the leading zeros keep the length fixed.
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// An unreadable file stays in the map with an empty hash. A folder that cannot be opened gives an
// empty map, and an error while stepping ends the walk with what was gathered so far.
std::map<std::string, std::string> FileHashes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // generic_string() writes forward slashes, so the keys are the same on every platform.
    out[fs::relative(it->path(), dir, ec).generic_string()] = FileHash(it->path());
  }
  return out;
}

}  // namespace app::simulate
