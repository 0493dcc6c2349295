// The game as a player starts it, in a process of its own: the CPU it takes from an empty process
// to the first frame of Main (through the start-up scene on the embedded backend), and the peak
// resident memory of ten levels played headless by the built-in player.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "content/content.h"
#include "engine/core/world.h"
#include "framework/Scripts/ActionManager.h"
#include "services/http/http_client.h"

namespace {

namespace fs = std::filesystem;

struct ProcessUse {
  bool ok = false;
  double cpuSeconds = 0;
  double peakMiB = 0;
  // What the game itself reported with --startup-cpu; negative when it reported nothing.
  double startupCpuMs = -1;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// The game's own high-water mark of resident memory, in kB (0 once it is gone). The peak that
// wait4 reports would not do: it also holds what the forked copy of this benchmark had resident
// before it turned into the game.
long HighWaterKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The figure of the game's line "start-up took X ms of process CPU ..." in `out`, or -1.
double StartupCpuMs(const fs::path& out) {
  std::ifstream in(out);
  const std::string mark = "trapfall: start-up took ";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(mark, 0) == 0) return std::stod(line.substr(mark.size()));
  return -1;
}

// Runs the game with `args` and a fresh data folder; its console goes to a file read afterwards.
ProcessUse RunGame(std::vector<std::string> args) {
  const fs::path data = fs::temp_directory_path() / ("trapfall-process-bench-" + std::to_string(::getpid()));
  const fs::path out = data.string() + ".out";
  fs::remove_all(data);
  args.insert(args.begin(), std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall");
  args.push_back("--data-dir");
  args.push_back(data.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcessUse use;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int console = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(console, 1);
    ::dup2(quiet, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  long peakKb = 0;
  // Read while it runs (the mark only rises); what it adds in its last milliseconds is missed.
  while (pid > 0) {
    const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) {
      use.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      use.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
      break;
    }
    if (ended < 0) break;
    // Until the exec the mark is this benchmark's copy: only the game's own counts.
    std::error_code gone;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", gone).filename() == "trapfall" && !gone)
      peakKb = std::max(peakKb, HighWaterKb(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  use.peakMiB = static_cast<double>(peakKb) / 1024.0;
  use.startupCpuMs = StartupCpuMs(out);
  fs::remove_all(data);
  fs::remove(out);
  return use;
}

// Frames a headless boot takes to show Main's first frame, counted in this process.
int FramesToFirstMainFrame() {
  engine::World world;
  content::Register(world);
  services::HttpClient::Of(world).UseEmbeddedBackend();
  world.LoadSceneNow("Startup");
  int frames = 0;
  while (world.activeSceneIndex() != 1 && frames < 2000) {
    world.Step();
    ++frames;
  }
  Tandrel::ActionManager::ClearActionManagerData();
  return frames + 1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The figure that counts is the game's own reading at the end of Main's first frame
// (startup_cpu_ms, its median); the whole run from exec to exit, teardown and process exit
// included, is the second counter (median_run_cpu_ms).
void BM_ProcessBootToFirstMainFrame(benchmark::State& state) {
  const int frames = FramesToFirstMainFrame();
  double peak = 0;
  std::vector<double> startup, whole;
  bool ok = true;
  for (auto _ : state) {
    const ProcessUse use = RunGame({"--headless", "--startup-cpu", "--frames", std::to_string(frames)});
    ok = ok && use.ok && use.startupCpuMs >= 0;
    state.SetIterationTime(use.startupCpuMs >= 0 ? use.startupCpuMs * 1e-3 : use.cpuSeconds);
    startup.push_back(use.startupCpuMs);
    whole.push_back(use.cpuSeconds * 1e3);
    peak = std::max(peak, use.peakMiB);
  }
  // On a shared machine a few runs wait behind other work: the median holds steadier than the mean.
  state.counters["startup_cpu_ms"] = Median(startup);
  state.counters["median_run_cpu_ms"] = Median(whole);
  state.counters["peak_rss_MiB"] = peak;
  state.counters["frames"] = frames;
  if (!ok) state.SkipWithError("the game did not end cleanly or did not report its start-up");
}
BENCHMARK(BM_ProcessBootToFirstMainFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TenLevelRunPeakMemory(benchmark::State& state) {
  ProcessUse use;
  for (auto _ : state) {
    use = RunGame({"--headless", "--bot", "--levels", "10", "--seed", "3"});
    state.SetIterationTime(use.cpuSeconds);
  }
  state.counters["peak_rss_MiB"] = use.peakMiB;
  if (!use.ok) state.SkipWithError("the ten levels were not won");
}
BENCHMARK(BM_TenLevelRunPeakMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
