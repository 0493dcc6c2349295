#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// How a kind of player plays, as a designer reads and sets it: the built-in player acts on these.
// Every time is in seconds of real play (60 frames a second); 0 for a pause means "never".
struct PlayerModel {
  std::string name = "expert";
  // Between two gestures, and before acting on a screen that just appeared.
  double reactionSeconds = 0.13;
  double lookSeconds = 0.67;
  // Least time between two traps bought.
  double buyEverySeconds = 0;
  // 1: buys the hardest-hitting kind it can pay; 0: any kind it can pay, by chance.
  double kindJudgement = 1;
  // Between turning a trap by 45 degrees, moving a trap to another cell, and selling its weakest
  // trap to make room for a stronger kind (only when the field is full).
  double turnEverySeconds = 25;
  double moveEverySeconds = 1.5;
  double sellEverySeconds = 0;
  // Where a moved trap goes: 0 a random free cell, 1 the best free cell by expected hits.
  double placement = 1;
  // Taps on the field that fill the speed bar, when there is nothing else to do.
  double tapsPerSecond = 4.3;
  // Now and then it looks away: lapses per minute of play, and how long each lasts.
  double lapsesPerMinute = 0;
  double lapseSeconds = 0;
  // Seconds of play it gives a level before it gives up; each seed's player differs by up to
  // patienceSpread of it either way. 0: never gives up.
  double patienceSeconds = 0;
  double patienceSpread = 0;
  // Least time between two traps paid with a rewarded ad, and the share of those chances taken.
  double adTrapEverySeconds = 40;
  double adTrapChance = 0.35;
  // Share of the coffee break's chances (each frame the offer shows) it takes the rewarded ad.
  double coffeeOfferChance = 0.02;
  // Looks at the settings and the shop on the first level and every so many levels after it; 0: never.
  int modulesEveryLevels = 3;

  static PlayerModel Expert();
  static PlayerModel Casual();
  static PlayerModel Novice();
  // The three built-in players; "mix" is all of them.
  static std::optional<PlayerModel> Named(const std::string& skill);
  static const std::vector<std::string>& SkillNames();
};

// The model as a file holds it, every field named; and back. Fields missing from the JSON keep
// the values of `base`; an unknown field or a value out of range is an error (false, `error` set).
nlohmann::ordered_json ToJson(const PlayerModel& model);
bool FromJson(const nlohmann::json& json, const PlayerModel& base, PlayerModel& out, std::string& error);

// A players file: an object of skill name to model, each on top of the built-in one of that name
// (or of the expert for a new name). None with `error` set when it cannot be read.
std::optional<std::vector<PlayerModel>> ReadPlayersFile(const std::string& path, std::string& error);

// "--player novice" or "--player FILE" (a file holding one model); none with `error` set.
std::optional<PlayerModel> PlayerFromArgument(const std::string& argument, std::string& error);

}  // namespace app
