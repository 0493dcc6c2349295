#include "app/simulate/simulate.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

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
constexpr int kStopped = 130;

// The verdicts, the failures with their seeds, and where the report is; the exit status.
int Conclude(const SweepOutput& output, const fs::path& out) {
  if (!WriteOutputs(out, output)) return 1;
  int failures = 0;
  for (const LevelFigures& f : Aggregate(output.games)) std::printf("%s\n", Verdict(f).c_str());
  for (const GameRecord& g : output.games) {
    if (!IsFailure(g.outcome)) continue;
    ++failures;
    std::printf("failed: level %d seed %u %s: %s\n  again: %s\n", g.level, g.seed, ToString(g.outcome),
                g.detail.c_str(), ReproduceCommand(output.run, g).c_str());
  }
  std::printf("report: %s\n", (out / kReportFile).c_str());
  std::fflush(stdout);
  if (!output.run.complete) return kStopped;
  return failures > 0 ? 1 : 0;
}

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
      std::optional<SweepOutput> newer = older ? ReadOutput(options.inputs[1], error) : std::nullopt;
      if (!newer) {
        std::fprintf(stderr, "trapfall simulate: %s\n", error.c_str());
        return kUsageError;
      }
      std::printf("OLD %s\nNEW %s\n\n%s", options.inputs[0].c_str(), options.inputs[1].c_str(),
                  CompareText(*older, *newer).c_str());
      return 0;
    }
    case SimOptions::Mode::Merge: {
      std::vector<SweepOutput> shards;
      std::string error;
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
  if (options.resources && LevelsIn(*options.resources) == 0) {
    std::fprintf(stderr, "trapfall simulate: the resources folder \"%s\" has no levels (Levels/Level 1.json ...)\n",
                 options.resources->c_str());
    return kUsageError;
  }
  const fs::path out = options.out.value_or("simulation");
  if (const std::string unwritable = UnwritableOutFolder(out); !unwritable.empty()) {
    std::fprintf(stderr, "trapfall simulate: %s\n", unwritable.c_str());
    return kUsageError;
  }
  Sweep sweep(options, out, options.worker.empty() ? SelfPath() : options.worker);
  Progress progress(stderr, ::isatty(2) != 0);
  SweepOutput output;
  output.games = sweep.Run(progress);
  output.run = sweep.info();
  return Conclude(output, out);
}

}  // namespace app::simulate
