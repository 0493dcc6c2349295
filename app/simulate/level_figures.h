#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate/game_record.h"
#include "app/simulate/level_knobs.h"

namespace app::simulate {

// Middle and spread of a set of values; quartiles interpolate between neighbours.
struct Spread {
  int count = 0;
  double median = 0, p25 = 0, p75 = 0, min = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values);

// The balance across the games still playing at one moment.
struct MoneyPoint {
  double t = 0;
  Spread balance;
};

// One trap kind over a level's games: means per game, and its share of all damage dealt.
struct KindFigures {
  double bought = 0, sold = 0, damage = 0, hits = 0, kills = 0;
  double damageShare = 0;
};

// What a designer reads about one level played by one kind of player over its seeds.
struct LevelFigures {
  int level = 0;
  std::string skill = "expert";
  int games = 0;
  int won = 0, notWon = 0, crashed = 0, hung = 0, interrupted = 0, gaveUp = 0;
  // won over the games a player ended (won, given up, out of time); crashed and stopped ones left out
  double winShare = 0;
  Spread timeToWin;
  // seconds of real play of every ended game, and the ad revenue each earned
  Spread playSeconds;
  Spread revenue;
  Spread moneyEnd;
  std::vector<MoneyPoint> money;
  std::map<std::string, KindFigures> kinds;
  // means per game that ran to an end (won, or out of time)
  double chibis = 0;
  double landedAlive = 0;
  double ads = 0;
  double interstitials = 0;
  double rewarded = 0;
  double coffeeBreaks = 0;
  // over the chibis that died
  double hitsPerChibi = 0;
  double hitsPerChibiMedian = 0;
  // one per wave index
  std::vector<Spread> waves;
  // neighbours that differ too much, in words; and which figure jumped
  std::vector<std::string> flags;
  bool shareJumps = false;
  bool timeJumps = false;

  int failures() const { return notWon + crashed + hung; }
  int ended() const { return won + notWon + gaveUp; }
};

// One kind of player's sessions: a seed's levels in order up to the first it did not win (where a
// real player would have stopped), in seconds of real play.
struct SessionFigures {
  std::string skill;
  int sessions = 0;
  Spread levels;
  Spread hours;
  Spread levelsPerHour;
  Spread revenuePerHour;
};

// A level whose median time to win is more than this many times its slower neighbour's, or less
// than its faster neighbour's divided by it, is flagged.
constexpr double kTimeJump = 1.5;
// A win share more than this below or above every neighbour's is flagged.
constexpr double kShareJump = 0.25;

// Figures per player and level (players in the order the games name them first, levels ascending),
// with the jumps against neighbouring levels flagged, naming the knobs that set the level apart.
std::vector<LevelFigures> Aggregate(const std::vector<GameRecord>& games, const std::vector<LevelKnobs>& knobs = {});
std::vector<SessionFigures> Sessions(const std::vector<GameRecord>& games);
nlohmann::ordered_json ToJson(const SessionFigures& session);

// "novice level 3: 15/16 won, time to win 142 s (128-160), money at end 311 - CHECK: time to win 142 s against
// 70-80 s around it"
std::string Verdict(const LevelFigures& level);

// Figures to a thousandth by default: enough for a designer, and no float noise in the file.
nlohmann::ordered_json ToJson(const Spread& spread, double precision = 1000);
nlohmann::ordered_json ToJson(const LevelFigures& level);

// Trap kinds in the game's order, then any other kind the traces named.
std::vector<std::string> KindOrder(const std::vector<GameRecord>& games);

}  // namespace app::simulate
