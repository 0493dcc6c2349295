// The balance simulator's sweep of 10 levels x 16 seeds: every core at once against one game after
// another. Each game is a real worker process of the game; the figure is the wall time of the sweep.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/simulate/simulate.h"

namespace {

namespace fs = std::filesystem;

void BM_SweepTenLevelsSixteenSeeds(benchmark::State& state) {
  const int jobs = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const fs::path out = fs::temp_directory_path() / ("trapfall-sweep-bench-" + std::to_string(::getpid()));
  int status = 0;
  for (auto _ : state) {
    fs::remove_all(out);
    // The verdict lines would drown the benchmark's table.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    status = app::simulate::Main({"--levels", "1-10", "--seeds", "16", "--jobs", std::to_string(jobs), "--out",
                                  out.string(), "--worker", std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall"});
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(quiet);
    ::close(saved);
  }
  fs::remove_all(out);
  state.counters["jobs"] = jobs;
  state.counters["games"] = 160;
  if (status != 0) state.SkipWithError("some games failed; see a sweep's report");
}
// 0: every core.
BENCHMARK(BM_SweepTenLevelsSixteenSeeds)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
