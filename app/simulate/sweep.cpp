/*
 * Plays the planned games as child processes, several at once, from a single polling loop. The
 * constructor settles levels and seeds; Run groups the games into chains, whose games go one after
 * another because each may start from the data folder the last one left. For each game
 * WriteStartState fills a folder, Launcher spawns the worker, waitpid collects it, and Evaluate
 * turns its trace and wait status into a GameRecord. Ctrl-C only sets a flag, which the loop
 * notices before it kills and reaps what still runs.
 */
#include "app/simulate/sweep.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "app/simulate/progress.h"
#include "app/simulate/start_state.h"
#include "engine/core/world.h"

extern char** environ;

namespace app::simulate {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set by Ctrl-C; read by the sweep's loop.
volatile std::sig_atomic_t stopRequested = 0;
// Setting a sig_atomic_t flag is about all a signal handler may do; killing workers and writing
// records is left to the loop.
extern "C" void OnStopSignal(int) { stopRequested = 1; }

constexpr auto kPoll = std::chrono::milliseconds(5);

// %g drops trailing zeros: 1800 becomes "1800" and 0.5 stays "0.5", where std::to_string would
// give "1800.000000".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Blank lines are passed over, and the result is cut to 200 bytes plus dots to keep a failure to
// one readable line. A file that can't be opened gives an empty text.
std::string LastLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  if (last.size() > 200) last = last.substr(0, 200) + "...";
  return last;
}

// One seed's levels, played in order.
struct Chain {
  uint32_t seed = 0;
  std::vector<int> levels;
  // Index into levels of the game that runs now or comes next; it moves on only when a game has
  // finished.
  size_t next = 0;
  // the data folder the last game of the chain left, for the next one to start from
  std::optional<fs::path> lastData;
  // the game before did not end in a win, so this one does not start from a winner's data
  std::optional<int> lastFailed;
  bool running = false;
};

struct Worker {
  pid_t pid = -1;
  size_t chain = 0;
  int level = 0;
  fs::path dir;
  Clock::time_point started;
};

// Holds a reference to the options, which must outlive it, and its own copy of the environment,
// whose strings Start points into.
class Launcher {
 public:
  Launcher(const std::string& program, const SimOptions& options) : program_(program), options_(options) {
    for (char** e = environ; e && *e; ++e) {
      std::string entry = *e;
      // An inherited TRAPFALL_RESOURCES is left out when --resources is given, so the worker sees
      // one entry and not two. Without the option the inherited one passes through.
      if (options.resources && entry.rfind("TRAPFALL_RESOURCES=", 0) == 0) continue;
      env_.push_back(entry);
    }
    if (options.resources) env_.push_back("TRAPFALL_RESOURCES=" + fs::absolute(*options.resources).string());
  }

  // The worker's pid, or -1 when it could not be started.
  pid_t Start(const fs::path& dir, uint32_t seed) const {
    // The level to play isn't passed: these arguments are the same for each level, and the start
    // data in dir/data decides which one opens. Evaluate checks that it did.
    std::vector<std::string> args = {program_,       "--headless",
                                     "--bot",        "--levels",
                                     "1",            "--seed",
                                     std::to_string(seed), "--data-dir",
                                     (dir / "data").string(), "--trace",
                                     (dir / "trace.jsonl").string(), "--seconds",
                                     Number(options_.gameLimit), "--scene",
                                     "Main"};
    // posix_spawn wants null-terminated arrays of char pointers. They point into args and env_, so
    // neither may change before the call.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env_) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // The worker echoes its trace to the console: nobody reads that here.
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    // Evaluate later takes the last line of this file as the reason for a crash.
    const std::string errFile = (dir / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group: a Ctrl-C on the terminal reaches the sweep, which stops the workers itself.
    posix_spawnattr_setpgroup(&attr, 0);
    // Exec resets handled signals by itself but keeps ignored ones ignored, so both are set back
    // to their defaults here.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags the group and the signal set stored above would have no effect.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program_.c_str(), &files, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number instead of setting errno. The message is appended to
    // the file so that it becomes the last line, which is the one reported.
    if (failed != 0) {
      std::ofstream(errFile, std::ios::app) << "cannot start " << program_ << ": " << std::strerror(failed) << "\n";
      return -1;
    }
    return pid;
  }

 private:
  std::string program_;
  const SimOptions& options_;
  std::vector<std::string> env_;
};

// The guard matters because -pid names a process group: a pid of -1 would turn into process 1, and
// 0 into the sweep's own group. Start makes each worker the leader of its group, so the negative
// pid also reaches the worker's children. The blocking waitpid then reaps it, and is repeated when
// Ctrl-C interrupts the wait.
void Kill(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// An empty status means the worker was killed for exceeding the timeout. The trace is judged
// before the status, so a game that recorded its win stays won even if its process then hung or
// exited badly.
GameRecord Evaluate(const Worker& w, uint32_t seed, std::optional<int> status, const SimOptions& options) {
  GameRecord r;
  {
    std::ifstream trace(w.dir / "trace.jsonl");
    r = ReadTrace(trace);
  }
  r.level = w.level;
  r.seed = seed;
  if (r.started && r.playedLevel != 0 && r.playedLevel != w.level) {
    // The start data did not take: this game's figures belong to another level.
    r.outcome = Outcome::Crashed;
    r.detail = "the game opened on level " + std::to_string(r.playedLevel);
    return r;
  }
  if (r.outcome == Outcome::Won) return r;
  const std::string why = LastLine(w.dir / "stderr.txt");
  if (!status) {
    r.outcome = Outcome::Hung;
    r.detail = "no result after " + Number(options.timeout) + " s; stopped";
  } else if (WIFSIGNALED(*status)) {
    r.outcome = Outcome::Crashed;
    r.detail = "killed by signal " + std::to_string(WTERMSIG(*status)) + " (" + strsignal(WTERMSIG(*status)) + ")";
  } else if (WIFEXITED(*status) && WEXITSTATUS(*status) != 0) {
    r.outcome = Outcome::Crashed;
    r.detail = "exit status " + std::to_string(WEXITSTATUS(*status));
  } else {
    // A clean exit without a win means that the play time ran out.
    r.outcome = Outcome::NotWon;
    r.detail = "not won in " + Number(options.gameLimit) + " s of play";
  }
  if (!why.empty() && r.outcome == Outcome::Crashed) r.detail += ": " + why;
  return r;
}

}  // namespace

// Deals the seeds out in turn: for seeds 1 to 8, slice 2 of 5 takes indexes 1 and 6, which are
// seeds 2 and 7. The slices don't overlap and together cover the list; with more slices than seeds
// the later ones are empty. shardIndex must be at least 1.
std::vector<uint32_t> ShardSeeds(const std::vector<uint32_t>& seeds, int shardIndex, int shardCount) {
  std::vector<uint32_t> slice;
  for (size_t i = static_cast<size_t>(shardIndex - 1); i < seeds.size(); i += static_cast<size_t>(shardCount))
    slice.push_back(seeds[i]);
  return slice;
}

// Counts the .json files without reading the numbers in their names, so the count equals the last
// level when the files run from 1 without gaps. A folder that can't be read gives 0.
int LevelsIn(const fs::path& resources) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(resources / "Levels", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") ++count;
  return count;
}

// Within single quotes a shell takes everything literally except the quote itself: a'b becomes
// 'a'\''b'.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";  // close, an escaped quote, open again
    else quoted += c;
  }
  return quoted + "'";
}

// A range of one level is enough even for a sweep that isn't fresh, since Run plays the levels
// below it again to rebuild the start data.
std::string ReproduceCommand(const RunInfo& run, const GameRecord& game) {
  std::string command = "trapfall simulate --levels " + std::to_string(game.level) + "-" + std::to_string(game.level) +
                        " --seed-list " + std::to_string(game.seed);
  if (run.fresh) command += " --fresh";
  if (!run.resources.empty()) command += " --resources " + ShellQuoted(run.resources);
  command += " --game-limit " + Number(run.gameLimit);
  return command;
}

Sweep::Sweep(SimOptions options, fs::path outDir, std::string workerProgram)
    : options_(std::move(options)), outDir_(std::move(outDir)), worker_(std::move(workerProgram)) {
  const fs::path resources = options_.resources ? fs::absolute(*options_.resources) : engine::DefaultResourcesDir();
  info_.firstLevel = options_.firstLevel;
  // With no last level given the folder's count is used, but never less than firstLevel, so the
  // range holds at least one level.
  info_.lastLevel = options_.lastLevel > 0 ? options_.lastLevel : std::max(options_.firstLevel, LevelsIn(resources));
  info_.fresh = options_.fresh;
  info_.seeds = ShardSeeds(options_.seeds, options_.shardIndex, options_.shardCount);
  // Sorted only after slicing, so that the slice depends on the order in which the seeds were
  // given.
  std::sort(info_.seeds.begin(), info_.seeds.end());
  if (options_.resources) info_.resources = resources.string();
  info_.gameLimit = options_.gameLimit;
  if (options_.shardCount > 1) info_.shard = std::to_string(options_.shardIndex) + "/" + std::to_string(options_.shardCount);
  // Counts reported games only: 8 seeds on levels 3 to 7 plan 40, though without --fresh levels 1
  // and 2 are played as well.
  info_.planned = static_cast<int>(info_.seeds.size()) * (info_.lastLevel - info_.firstLevel + 1);
}

std::vector<GameRecord> Sweep::Run(Progress& progress) {
  // Every game is its own chain when levels start fresh; otherwise a seed plays from level 1 up.
  std::vector<Chain> chains;
  for (uint32_t seed : info_.seeds) {
    if (info_.fresh) {
      for (int level = info_.firstLevel; level <= info_.lastLevel; ++level) chains.push_back({seed, {level}});
    } else {
      Chain chain{seed, {}};
      for (int level = 1; level <= info_.lastLevel; ++level) chain.levels.push_back(level);
      chains.push_back(chain);
    }
  }
  // Unlike info_.planned this includes the levels played just to reach firstLevel, so that
  // progress covers all the work.
  int total = 0;
  for (const Chain& c : chains) total += static_cast<int>(c.levels.size());

  const int jobs = options_.jobs > 0 ? options_.jobs : std::max(1u, std::thread::hardware_concurrency());
  const Launcher launcher(worker_, options_);
  // Cleared before the handlers are installed; clearing it afterwards could lose a Ctrl-C.
  stopRequested = 0;
  struct sigaction stop {}, oldInt{}, oldTerm{};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, &oldInt);
  sigaction(SIGTERM, &stop, &oldTerm);

  std::vector<GameRecord> results;
  std::vector<Worker> running;
  std::vector<fs::path> finishedDirs;
  int done = 0;
  played_ = 0;
  progress.Start(total);
  // Takes a game that ended, timed out or never started, and frees its chain. The next level may
  // follow a lost one too, from the data the loser left, and its record then says so.
  auto finish = [&](const Worker& w, std::optional<int> status) {
    Chain& chain = chains[w.chain];
    GameRecord r = Evaluate(w, chain.seed, status, options_);
    if (chain.lastFailed && !info_.fresh)
      r.detail += (r.detail.empty() ? "" : "; ") + std::string("after level ") + std::to_string(*chain.lastFailed) +
                  " was not won";
    // Replaced only after the detail above has used the value from the game before.
    chain.lastFailed = r.outcome == Outcome::Won ? std::nullopt : std::optional<int>(w.level);
    chain.running = false;
    chain.lastData = w.dir / "data";
    ++chain.next;
    ++done;
    ++played_;
    const bool reported = w.level >= info_.firstLevel;
    // The folder is only noted for removal, because the chain's next game still copies its start
    // data from it. Reported games that failed keep theirs.
    if (!options_.keepTraces && (r.outcome == Outcome::Won || !reported)) finishedDirs.push_back(w.dir);
    if (reported) results.push_back(std::move(r));
  };

  while (!stopRequested) {
    // Start what may start.
    for (size_t c = 0; c < chains.size() && static_cast<int>(running.size()) < jobs; ++c) {
      Chain& chain = chains[c];
      if (chain.running || chain.next >= chain.levels.size()) continue;
      Worker w;
      w.chain = c;
      w.level = chain.levels[chain.next];
      // Level and seed together are unique within a sweep, so no two workers write to the same
      // folder.
      w.dir = outDir_ / "work" / ("L" + std::to_string(w.level) + "-s" + std::to_string(chain.seed));
      std::error_code ec;
      // A trace left by an earlier sweep could otherwise be read as this game's result.
      fs::remove_all(w.dir, ec);
      fs::create_directories(w.dir, ec);
      const bool carried = !info_.fresh && chain.lastData.has_value();
      const bool prepared =
          WriteStartState(w.dir / "data", w.level, carried ? chain.lastData : std::nullopt, options_.resources);
      // The clock starts after the preparation, so the timeout measures the worker alone.
      w.started = Clock::now();
      w.pid = prepared ? launcher.Start(w.dir, chain.seed) : -1;
      chain.running = true;
      if (w.pid < 0) {
        if (!prepared) std::ofstream(w.dir / "stderr.txt", std::ios::app) << "the start data could not be written\n";
        // 1 << 8 is how a Linux wait status encodes exit status 1. Evaluate therefore reports a
        // crash and adds the last line of stderr.txt.
        finish(w, 1 << 8);
        continue;
      }
      running.push_back(w);
    }
    if (running.empty()) break;
    std::this_thread::sleep_for(kPoll);
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      // WNOHANG returns 0 while the worker still runs, so one slow game doesn't hold up the
      // others.
      const pid_t got = ::waitpid(running[i].pid, &status, WNOHANG);
      std::optional<int> ended;
      if (got == running[i].pid) {
        ended = status;
      } else if (std::chrono::duration<double>(Clock::now() - running[i].started).count() > options_.timeout) {
        // ended stays empty, which tells Evaluate that the game hung.
        Kill(running[i].pid);
      } else {
        ++i;
        continue;
      }
      finish(running[i], ended);
      // i stays put, since the erase moves the next worker into this place.
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    progress.Update(done, static_cast<int>(running.size()));
  }

  if (stopRequested) {
    info_.complete = false;
    for (const Worker& w : running) {
      // Kill waits for the process to end, so the trace read below no longer grows. Games below
      // firstLevel leave no record here either.
      Kill(w.pid);
      if (w.level < info_.firstLevel) continue;
      GameRecord r;
      {
        std::ifstream trace(w.dir / "trace.jsonl");
        r = ReadTrace(trace);
      }
      r.level = w.level;
      r.seed = chains[w.chain].seed;
      r.outcome = Outcome::Interrupted;
      r.detail = "stopped by Ctrl-C";
      results.push_back(std::move(r));
    }
    running.clear();
  }
  progress.Update(done, 0);
  progress.Finish();
  // The former handlers come back, so Ctrl-C during the report acts as it did before the sweep.
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);

  // No game is left that could need these folders as its start.
  for (const fs::path& dir : finishedDirs) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Workers end in no fixed order; sorting by level and then seed makes the result independent of
  // how many ran at once.
  std::sort(results.begin(), results.end(), [](const GameRecord& a, const GameRecord& b) {
    return a.level != b.level ? a.level < b.level : a.seed < b.seed;
  });
  return results;
}

}  // namespace app::simulate
