/*
 * Turns JSON and command-line words into range-checked PlayerModel values, and models back into
 * JSON. One table gives the key, the member and the limits of each fractional value, so reading,
 * writing and error texts agree. Both file readers pick a built-in model as base, let FromJson lay
 * the file's values over a copy of it, and set the name last. A failure comes back as an empty
 * result with a one-line reason in `error`, not as a half-read model.
 */
#include "app/lib/bot_player.h"

#include <cstdio>
#include <fstream>

namespace app {
namespace {

// One field of the model: its name in files, where it lives, and the values that make sense.
struct Field {
  const char* name;
  // A pointer to member, so one constant table serves every model: m.*f.number is that value
  // inside m.
  double PlayerModel::*number;
  // Both ends are allowed values.
  double low, high;
};

constexpr double kLong = 24 * 3600;

// The order here is the order ToJson writes. A new double in PlayerModel needs a row, or files
// cannot set it. modulesEveryLevels is an int and does not fit the member pointer, so ToJson and
// FromJson each handle it by hand.
const Field kFields[] = {
    {"reactionSeconds", &PlayerModel::reactionSeconds, 0.02, 10},
    {"lookSeconds", &PlayerModel::lookSeconds, 0, 30},
    {"buyEverySeconds", &PlayerModel::buyEverySeconds, 0, kLong},
    {"kindJudgement", &PlayerModel::kindJudgement, 0, 1},
    {"turnEverySeconds", &PlayerModel::turnEverySeconds, 0, kLong},
    {"moveEverySeconds", &PlayerModel::moveEverySeconds, 0, kLong},
    {"sellEverySeconds", &PlayerModel::sellEverySeconds, 0, kLong},
    {"placement", &PlayerModel::placement, 0, 1},
    {"tapsPerSecond", &PlayerModel::tapsPerSecond, 0, 30},
    {"lapsesPerMinute", &PlayerModel::lapsesPerMinute, 0, 60},
    {"lapseSeconds", &PlayerModel::lapseSeconds, 0, 600},
    {"patienceSeconds", &PlayerModel::patienceSeconds, 0, kLong},
    {"patienceSpread", &PlayerModel::patienceSpread, 0, 0.9},
    {"adTrapEverySeconds", &PlayerModel::adTrapEverySeconds, 0, kLong},
    {"adTrapChance", &PlayerModel::adTrapChance, 0, 1},
    {"coffeeOfferChance", &PlayerModel::coffeeOfferChance, 0, 1},
};

// %g drops trailing zeros, so limits read naturally in messages: 0.02 gives "0.02" and kLong gives
// "86400".
std::string Text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

// The expert is the set of defaults in the struct, so changing a default there also changes this
// player and the base for unknown names.
PlayerModel PlayerModel::Expert() { return PlayerModel{}; }

// Starts from the expert's defaults; modulesEveryLevels is not set here and stays 3.
PlayerModel PlayerModel::Casual() {
  PlayerModel m;
  m.name = "casual";
  m.reactionSeconds = 0.5;
  m.lookSeconds = 1.5;
  m.buyEverySeconds = 3;
  m.kindJudgement = 0.6;
  m.turnEverySeconds = 40;
  m.moveEverySeconds = 10;
  m.sellEverySeconds = 45;
  m.placement = 0.5;
  m.tapsPerSecond = 1.2;
  m.lapsesPerMinute = 1;
  m.lapseSeconds = 5;
  m.patienceSeconds = 420;
  // A quarter of 420 is 105, so patience runs from 315 to 525 seconds.
  m.patienceSpread = 0.25;
  m.adTrapEverySeconds = 60;
  m.adTrapChance = 0.25;
  m.coffeeOfferChance = 0.01;
  return m;
}

PlayerModel PlayerModel::Novice() {
  PlayerModel m;
  m.name = "novice";
  m.reactionSeconds = 1.0;
  m.lookSeconds = 3;
  m.buyEverySeconds = 8;
  m.kindJudgement = 0.2;
  m.turnEverySeconds = 90;
  m.moveEverySeconds = 30;
  m.sellEverySeconds = 0;
  m.placement = 0.1;
  m.tapsPerSecond = 0.4;
  m.lapsesPerMinute = 2;
  m.lapseSeconds = 8;
  m.patienceSeconds = 300;
  m.patienceSpread = 0.3;
  m.adTrapEverySeconds = 90;
  m.adTrapChance = 0.15;
  m.coffeeOfferChance = 0.005;
  m.modulesEveryLevels = 2;
  return m;
}

const std::vector<std::string>& PlayerModel::SkillNames() {
  static const std::vector<std::string> names = {"novice", "casual", "expert"};
  return names;
}

// The match is exact, so "Expert" is not found. An empty result is no error by itself: the readers
// below then fall back to the expert or try a file.
std::optional<PlayerModel> PlayerModel::Named(const std::string& skill) {
  if (skill == "expert") return Expert();
  if (skill == "casual") return Casual();
  if (skill == "novice") return Novice();
  return std::nullopt;
}

// The name is left out, and FromJson would refuse it as an unknown key.
nlohmann::ordered_json ToJson(const PlayerModel& m) {
  nlohmann::ordered_json j;
  for (const Field& f : kFields) j[f.name] = m.*f.number;
  j["modulesEveryLevels"] = m.modulesEveryLevels;
  return j;
}

// Works on a copy of `base` and assigns `out` only at the end, so a refused object leaves `out`
// untouched. The first bad key stops the reading.
bool FromJson(const nlohmann::json& json, const PlayerModel& base, PlayerModel& out, std::string& error) {
  if (!json.is_object()) {
    error = "a player is an object of named values";
    return false;
  }
  PlayerModel m = base;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    if (key == "modulesEveryLevels") {
      // The type test comes first because get throws on a value that is not a number. 2.0 is
      // refused too, since JSON reads it as a floating-point number.
      if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 1000) {
        error = "modulesEveryLevels needs a whole number from 0 to 1000";
        return false;
      }
      m.modulesEveryLevels = it->get<int>();
      continue;
    }
    const Field* field = nullptr;
    for (const Field& f : kFields)
      if (key == f.name) field = &f;
    if (!field) {
      error = "unknown player value \"" + key + "\"";
      return false;
    }
    // Whole numbers pass as well: 3 is read as 3.0. The negated range test also refuses NaN, which
    // compares false with both limits.
    if (!it->is_number() || !(it->get<double>() >= field->low && it->get<double>() <= field->high)) {
      error = key + " needs a number from " + Text(field->low) + " to " + Text(field->high);
      return false;
    }
    m.*field->number = it->get<double>();
  }
  out = m;
  return true;
}

std::optional<std::vector<PlayerModel>> ReadPlayersFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the players file " + path;
    return std::nullopt;
  }
  // With exceptions off, a syntax error gives a discarded value, which is not an object and so
  // ends in the message below.
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object() || json.empty()) {
    error = path + " is not a players file (an object of skill name to player)";
    return std::nullopt;
  }
  std::vector<PlayerModel> players;
  // The json type keeps its keys sorted, so players come out in alphabetical order, not in the
  // order of the file.
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& name = it.key();
    if (name.empty() || name == "mix" || name.find_first_of(" /,\\") != std::string::npos) {
      error = path + ": \"" + name + "\" cannot name a player (no spaces, commas or slashes; not mix)";
      return std::nullopt;
    }
    // {"casual": {"lapseSeconds": 8}} changes one value of the casual player; a new name such as
    // "slow" starts from the expert.
    const PlayerModel base = PlayerModel::Named(name).value_or(PlayerModel::Expert());
    PlayerModel model;
    if (!FromJson(*it, base, model, error)) {
      error = path + ": player \"" + name + "\": " + error;
      return std::nullopt;
    }
    // Has to follow FromJson, which copies the base's name along: "slow" would otherwise be called
    // "expert".
    model.name = name;
    players.push_back(model);
  }
  return players;
}

std::optional<PlayerModel> PlayerFromArgument(const std::string& argument, std::string& error) {
  // Built-in names win over files; a file called novice is reached as ./novice.
  if (std::optional<PlayerModel> named = PlayerModel::Named(argument)) return named;
  std::ifstream in(argument);
  if (!in) {
    error = "--player needs novice, casual, expert or a player file";
    return std::nullopt;
  }
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  PlayerModel model;
  // The tests run from left to right: looking up a missing key in a const object is not allowed,
  // so contains has to come before json["name"].
  const PlayerModel base = json.is_object() && json.contains("name") && json["name"].is_string()
                               ? PlayerModel::Named(json["name"].get<std::string>()).value_or(PlayerModel::Expert())
                               : PlayerModel::Expert();
  // An editable copy, because "name" has to be taken out before FromJson sees the values. Text
  // that did not parse passes through here unchanged and is refused there as not being an object.
  nlohmann::json values = json;
  std::string name = base.name;
  if (values.is_object() && values.contains("name")) {
    if (values["name"].is_string()) name = values["name"].get<std::string>();
    values.erase("name");
  }
  if (!FromJson(values, base, model, error)) {
    error = argument + ": " + error;
    return std::nullopt;
  }
  model.name = name;
  return model;
}

}  // namespace app
