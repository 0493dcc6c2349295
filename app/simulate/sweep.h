#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/bot_player.h"
#include "app/simulate/game_record.h"
#include "app/simulate/level_knobs.h"
#include "app/simulate/sim_options.h"

namespace app::simulate {

class Progress;

// The settings a sweep's figures depend on, as summary.json keeps them.
struct RunInfo {
  int firstLevel = 1;
  int lastLevel = 1;
  bool fresh = false;
  // ascending
  std::vector<uint32_t> seeds;
  std::string resources;
  double gameLimit = 0;
  // "2/5" for one slice of a sharded sweep; empty for the whole
  std::string shard;
  // games the sweep set out to report, and whether it got to the end
  int planned = 0;
  bool complete = true;
  // the players in play order, each as the file sets it; the files given for them and for the remote values
  std::vector<PlayerModel> players;
  std::string playersFile;
  std::string remoteFile;
  // the remote configuration the game was served, key to text value
  std::map<std::string, std::string> remote;
  // a hash of the game program, and of every resource file by its path in the resources folder
  std::string build;
  std::map<std::string, std::string> files;
  // the designer's knobs of every level played
  std::vector<LevelKnobs> knobs;

  std::vector<std::string> skills() const;
};

// What a sweep plays with besides its options: the player models and the remote configuration.
struct SweepSetup {
  std::vector<PlayerModel> players;
  // values served in place of the resources' shipped document's; none: that document as it is
  std::optional<std::map<std::string, std::string>> remote;
};

// The players the options name, on top of the players file; none with `error` set.
std::optional<std::vector<PlayerModel>> ResolvePlayers(const SimOptions& options, std::string& error);
// A remote configuration document: a JSON object of key to text value. None with `error` set.
std::optional<std::map<std::string, std::string>> ReadRemoteDocument(const std::filesystem::path& file,
                                                                      std::string& error);

// The seeds a slice plays: every shardCount-th of the list, starting at the shardIndex-th.
std::vector<uint32_t> ShardSeeds(const std::vector<uint32_t>& seeds, int shardIndex, int shardCount);

// Level files ("Levels/Level N.json") in a resources folder; 0 when it has none or does not exist.
int LevelsIn(const std::filesystem::path& resources);

// Text that a POSIX shell reads back as exactly `text`, as one word.
std::string ShellQuoted(std::string_view text);

// "trapfall simulate --levels 4-4 --seed-list 7": the command that plays one game again.
std::string ReproduceCommand(const RunInfo& run, const GameRecord& game);

// Plays the games of a sweep, each in its own worker process with its own data folder under
// OUT/work, as many at once as the options allow. Without --fresh a seed's levels play one after
// another, each starting from the data folder the one before left.
class Sweep {
 public:
  Sweep(SimOptions options, SweepSetup setup, std::filesystem::path outDir, std::string workerProgram);

  // The reported games, sorted by level then seed. Ctrl-C (SIGINT or SIGTERM) stops the workers:
  // the games they were playing come back interrupted, the ones not begun are left out.
  std::vector<GameRecord> Run(Progress& progress);
  const RunInfo& info() const { return info_; }
  // games played in all, levels before the first one reported included
  int played() const { return played_; }

 private:
  SimOptions options_;
  std::filesystem::path outDir_;
  std::string worker_;
  RunInfo info_;
  int played_ = 0;
};

}  // namespace app::simulate
