/*
 * Carries one simulate command from its arguments to the process's exit status. Main parses, then
 * branches on the mode: a comparison reads two outputs and writes files of its own, while a merge
 * and a run each produce a SweepOutput and hand it to Conclude, which writes the outputs and picks
 * the status. Unusable input ends with status 2 before a game is played. Error messages go to
 * stderr, results to stdout.
 */
#include "app/simulate/simulate.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/simulate/compare.h"
#include "app/simulate/level_figures.h"
#include "app/simulate/outputs.h"
#include "app/simulate/progress.h"
#include "app/simulate/sim_options.h"
#include "app/simulate/sweep.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 2;
// 128 plus 2, the number of SIGINT: what a shell reports for a program ended by Ctrl-C.
constexpr int kStopped = 130;

// The verdicts, the failures with their seeds, and where the report is; the exit status.
int Conclude(const SweepOutput& output, const fs::path& out) {
  // The files come first: when they cannot be written no verdict is printed, and the status is 1
  // even if the games went well.
  if (!WriteOutputs(out, output)) return 1;
  int failures = 0;
  for (const LevelFigures& f : Aggregate(output.games, output.run.knobs)) std::printf("%s\n", Verdict(f).c_str());
  for (const SessionFigures& s : Sessions(output.games))
    if (s.sessions > 0)
      std::printf("%s sessions: %.1f levels won per hour, $%.2f ad revenue per hour (medians over %d seeds)\n",
                  s.skill.c_str(), s.levelsPerHour.median, s.revenuePerHour.median, s.sessions);
  for (const GameRecord& g : output.games)
    if (g.outcome == Outcome::Interrupted)
      std::printf("left out: %s level %d seed %u was stopped by Ctrl-C\n", g.skill.c_str(), g.level, g.seed);
  for (const GameRecord& g : output.games) {
    if (!IsFailure(g.outcome)) continue;
    ++failures;
    std::printf("failed: %s level %d seed %u %s: %s\n  again: %s\n", g.skill.c_str(), g.level, g.seed, ToString(g.outcome),
                g.detail.c_str(), ReproduceCommand(output.run, g).c_str());
  }
  std::printf("report: %s\n", (out / kReportFile).c_str());
  std::fflush(stdout);
  // Tested before the failures, so a stopped sweep gives 130 even when some of its games failed.
  if (!output.run.complete) return kStopped;
  return failures > 0 ? 1 : 0;
}

// The link resolves to the running executable's full path, so starting workers does not depend on
// the working directory or on how the program was called.
std::string SelfPath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("trapfall") : self.string();
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  SimParse parsed = ParseSimOptions(args);
  if (!parsed.options) return Finish(parsed.stop).value_or(kUsageError);
  const SimOptions& options = *parsed.options;
  switch (options.mode) {
    case SimOptions::Mode::Compare: {
      std::string error;
      std::optional<SweepOutput> older = ReadOutput(options.inputs[0], error);
      // NEW is read only when OLD could be, so error still holds the message about the first
      // output that failed.
      std::optional<SweepOutput> newer = older ? ReadOutput(options.inputs[1], error) : std::nullopt;
      if (!newer) {
        std::fprintf(stderr, "trapfall simulate: %s\n", error.c_str());
        return kUsageError;
      }
      const Comparison comparison = Compare(*older, *newer);
      std::printf("OLD %s\nNEW %s\n%s", options.inputs[0].c_str(), options.inputs[1].c_str(),
                  CompareText(*older, *newer, comparison).c_str());
      const fs::path out = options.out.value_or("simulation-compare");
      std::error_code ec;
      fs::create_directories(out, ec);
      bool written = !ec;
      if (written) {
        std::ofstream json(out / "compare.json"), html(out / "compare.html");
        json << CompareJson(*older, *newer, comparison).dump(2) << "\n";
        html << CompareHtml(*older, *newer, comparison);
        written = json.good() && html.good();
      }
      if (!written) {
        std::fprintf(stderr, "trapfall simulate: cannot write the comparison into %s\n", out.c_str());
        return 1;
      }
      std::printf("\ncomparison: %s and %s\n", (out / "compare.json").c_str(), (out / "compare.html").c_str());
      // Status 0 means the comparison was made, not that the two outputs agree.
      return 0;
    }
    case SimOptions::Mode::Merge: {
      std::vector<SweepOutput> shards;
      std::string error;
      // One unreadable shard ends the merge, so no joined report is written with that shard's
      // games left out.
      for (const fs::path& dir : options.inputs) {
        std::optional<SweepOutput> shard = ReadOutput(dir, error);
        if (!shard) {
          std::fprintf(stderr, "trapfall simulate: %s\n", error.c_str());
          return kUsageError;
        }
        shards.push_back(std::move(*shard));
      }
      std::optional<SweepOutput> merged = Merge(shards, error);
      if (!merged) {
        std::fprintf(stderr, "trapfall simulate: cannot merge: %s\n", error.c_str());
        return kUsageError;
      }
      return Conclude(*merged, options.out.value_or("simulation-merged"));
    }
    case SimOptions::Mode::Run: break;
  }
  // LevelsIn also gives 0 for a folder that does not exist, so a mistyped --resources stops here.
  if (options.resources && LevelsIn(*options.resources) == 0) {
    std::fprintf(stderr, "trapfall simulate: the resources folder \"%s\" has no levels (Levels/Level 1.json ...)\n",
                 options.resources->c_str());
    return kUsageError;
  }
  SweepSetup setup;
  std::string error;
  std::optional<std::vector<PlayerModel>> players = ResolvePlayers(options, error);
  if (!players) {
    std::fprintf(stderr, "trapfall simulate: %s\n", error.c_str());
    return kUsageError;
  }
  setup.players = std::move(*players);
  if (options.remoteConfig) {
    // Without the option setup.remote stays empty, and the sweep uses the shipped values alone.
    setup.remote = ReadRemoteDocument(*options.remoteConfig, error);
    if (!setup.remote) {
      std::fprintf(stderr, "trapfall simulate: %s\n", error.c_str());
      return kUsageError;
    }
  }
  const fs::path out = options.out.value_or("simulation");
  if (const std::string unwritable = UnwritableOutFolder(out); !unwritable.empty()) {
    std::fprintf(stderr, "trapfall simulate: %s\n", unwritable.c_str());
    return kUsageError;
  }
  Sweep sweep(options, std::move(setup), out, options.worker.empty() ? SelfPath() : options.worker);
  // Progress goes to stderr, which keeps it out of a redirected stdout.
  Progress progress(stderr, ::isatty(2) != 0);
  SweepOutput output;
  output.games = sweep.Run(progress);
  // Read after Run, because a stopped Run clears complete in the info and Conclude chooses 130
  // from that.
  output.run = sweep.info();
  return Conclude(output, out);
}

}  // namespace app::simulate
