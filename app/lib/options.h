#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/command_line.h"
#include "engine/window/window.h"

namespace app {

// What the player or a script asked for on the command line.
struct Options {
  enum class Command { Play, Prefs, Simulate };
  Command command = Command::Play;
  // Simulate: the arguments after "simulate", for the simulator's own parser.
  std::vector<std::string> simulateArgs;
  bool headless = false;
  bool bot = false;
  // The built-in player's model: novice, casual, expert (the default) or a player file.
  std::optional<std::string> player;
  std::optional<int> frames;
  std::optional<double> seconds;
  std::optional<int> levels;
  uint32_t seed = 1;
  bool seedGiven = false;
  std::optional<std::string> dataDir;
  std::optional<std::string> device;
  std::optional<std::string> lang;
  std::optional<std::string> trace;
  std::optional<std::string> screenshotDir;
  int screenshotEvery = 30;
  engine::GlProfile gl = engine::GlProfile::Auto;
  // The window opens at this frame; the frames before run headless on the manual clock.
  int drawFrom = 0;
  std::optional<std::string> scene;
  // "embedded", "none" or a backend's base address.
  std::string backend = "embedded";
  double httpTimeout = 10;
  bool verbose = false;
  bool manualClock = false;
  // Save and preferences files beyond this many megabytes count as damaged.
  std::optional<int> maxSaveMegabytes;
  // Show the frame time on screen and report it in the trace.
  bool fps = false;
  // Print the process CPU that start-up took to the first frame of Main.
  bool startupCpu = false;
};

struct ParseResult {
  // Empty when the command line asked for help or the version, or was refused: `stop` says which.
  std::optional<Options> options;
  CliResult stop;
};

// The arguments after the program's name.
ParseResult ParseOptions(const std::vector<std::string>& args);

}  // namespace app
