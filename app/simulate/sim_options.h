#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/command_line.h"

namespace app::simulate {

// What `trapfall simulate ...` was asked to do.
struct SimOptions {
  enum class Mode { Run, Merge, Compare };
  Mode mode = Mode::Run;
  // levels played, both ends included; 0: up to the last level of the resources
  int firstLevel = 1;
  int lastLevel = 0;
  // every level from a fresh player's folder instead of what winning the levels before leaves
  bool fresh = false;
  // in the order given, each once
  std::vector<uint32_t> seeds;
  // 0: every core
  int jobs = 0;
  std::optional<std::filesystem::path> resources;
  std::optional<std::filesystem::path> out;
  // this machine plays the shardIndex-th (from 1) of shardCount slices of the seeds
  int shardIndex = 1;
  int shardCount = 1;
  // seconds of play (60 frames each) a game may take to win
  double gameLimit = 1800;
  // wall-clock seconds a worker may take before it counts as hung
  double timeout = 300;
  // the program each game runs in; empty: this executable
  std::string worker;
  bool keepTraces = false;
  // the players, in the order given: novice, casual, expert, or names of the players file; "mix" is all three
  std::vector<std::string> skills = {"expert"};
  // a players file on top of the built-in players
  std::optional<std::filesystem::path> players;
  // the remote configuration document the backend serves (key to text value); none: the shipped one
  std::optional<std::filesystem::path> remoteConfig;
  // merge: the shard outputs; compare: OLD and NEW
  std::vector<std::filesystem::path> inputs;
};

struct SimParse {
  // Empty when the command line asked for help or the version, or was refused: `stop` says which.
  std::optional<SimOptions> options;
  CliResult stop;
};

// The arguments after "simulate".
SimParse ParseSimOptions(const std::vector<std::string>& args);

// Why the output folder cannot take the outputs (made when missing), empty when it can: checked
// before the sweep, so a bad --out costs no games.
std::string UnwritableOutFolder(const std::filesystem::path& out);

}  // namespace app::simulate
