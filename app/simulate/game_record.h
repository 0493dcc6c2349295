#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>
#include <algorithm>

#include <nlohmann/json.hpp>

namespace app::simulate {

// How one game of a sweep ended.
enum class Outcome {
  Won,
  // played to its limit without winning
  NotWon,
  // the worker died or exited with an error before the win
  Crashed,
  // the worker gave no result within the wall-clock limit and was stopped
  Hung,
  // stopped by the person running the sweep; not a finding
  Interrupted,
  // the player's patience ran out before the win: it quit, as a real player would
  GaveUp,
};

const char* ToString(Outcome outcome);
bool ParseOutcome(const std::string& text, Outcome& out);
inline bool IsFailure(Outcome o) { return o == Outcome::NotWon || o == Outcome::Crashed || o == Outcome::Hung; }
// The game ended the way a player's game ends: won, given up, or out of the sweep's time.
inline bool IsPlayed(Outcome o) { return o == Outcome::Won || o == Outcome::GaveUp || o == Outcome::NotWon; }

// Game seconds between two money samples of a game.
constexpr double kMoneyStep = 5.0;

// What one game's trace says: one level played by the built-in player with one seed.
struct GameRecord {
  int level = 0;
  uint32_t seed = 0;
  // the player model that played it
  std::string skill = "expert";
  Outcome outcome = Outcome::Crashed;
  // why it failed, in words ("exit status 1", "killed by signal 9", ...); empty for a won game
  std::string detail;
  // the trace reached the press on play, and the level it says was played
  bool started = false;
  int playedLevel = 0;
  // game seconds from the press on play to the win, or to the last event seen
  double seconds = 0;
  // the same span in seconds of real play (frames at 60 a second): ads and panels count, the speed bar does not
  double realSeconds = 0;
  int moneyStart = 0;
  int moneyEnd = 0;
  // the balance every kMoneyStep game seconds from the press on play, the first at 0
  std::vector<int> money;
  // per trap kind name
  std::map<std::string, int> bought;
  std::map<std::string, int> sold;
  std::map<std::string, double> damage;
  std::map<std::string, int> hits;
  std::map<std::string, int> kills;
  // chibis that died, and the hits each one took, in the order they died
  int chibis = 0;
  std::vector<int> hitsPerChibi;
  // falls that ended on the floor with health left
  int landedAlive = 0;
  // game seconds of each wave that ended, in order
  std::vector<double> waves;
  // full-screen ads (interstitial or rewarded) shown in play, and coffee breaks opened
  int ads = 0;
  int interstitials = 0;
  int rewarded = 0;
  int coffeeBreaks = 0;
  // what the ad network stand-in paid for the impressions in play, every format, in dollars
  double revenue = 0;

  int TotalHits() const;
  double TotalDamage() const;
};

// Games in the order every output lists them: by player (in `skills` order, others after them by
// name), then level, then seed.
void SortGames(std::vector<GameRecord>& games, const std::vector<std::string>& skills);

// Reads a trace, one JSON object per line. Lines that are not JSON (a worker killed mid-write) and
// events it does not know are skipped. The outcome is left to the caller, except that a traced
// win makes it Won.
GameRecord ReadTrace(std::istream& in);

// The record as stored in summary.json, and back; false for a record missing its level or seed.
nlohmann::ordered_json ToJson(const GameRecord& record);
bool FromJson(const nlohmann::json& json, GameRecord& out);

}  // namespace app::simulate
