/*
 * Plays levels by players by seeds, one worker process per game, and gathers the records. The
 * Sweep constructor settles what is to be played and notes it in info_; Run then groups the games
 * into chains, starts workers up to the job limit, polls them, and has Evaluate turn trace, exit
 * status and stderr into an outcome. Games of one chain run one after another, since each starts
 * from the data folder the one before left, while different chains run side by side. A backend
 * started by Run serves the remote values to the workers. Ctrl-C sets a flag that the loop reads.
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
#include "services/backend/backend_server.h"

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace app::simulate {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set by Ctrl-C; read by the sweep's loop.
volatile std::sig_atomic_t stopRequested = 0;
// Sets a flag and nothing more, since very little is allowed inside a signal handler; killing
// workers waits until Run's loop sees it.
extern "C" void OnStopSignal(int) { stopRequested = 1; }

// The pause between two looks at the workers: an end or a Ctrl-C is noticed some 5 ms late, and
// the loop does not occupy a core.
constexpr auto kPoll = std::chrono::milliseconds(5);

// %g drops trailing zeros and keeps six significant digits: 1800.0 gives "1800" and 1e6 gives
// "1e+06", which the options parser reads back.
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Keeps the last line that is not blank, cut to 200 bytes plus "...". A missing file gives an
// empty text, which Evaluate leaves out of the detail.
std::string LastLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  if (last.size() > 200) last = last.substr(0, 200) + "...";
  return last;
}

// One player's levels with one seed, played in order.
struct Chain {
  uint32_t seed = 0;
  size_t player = 0;
  std::vector<int> levels;
  // Index into levels of the next game to start; equal to the size once the chain is played out.
  size_t next = 0;
  // the data folder the last game of the chain left, for the next one to start from
  std::optional<fs::path> lastData;
  // the game before did not end in a win, so this one does not start from a winner's data
  std::optional<int> lastFailed;
  // Keeps the next level from starting before the current game has left its data.
  bool running = false;
};

struct Worker {
  pid_t pid = -1;
  // Index into Run's chains, which must not be reordered while workers are running.
  size_t chain = 0;
  int level = 0;
  fs::path dir;
  // From the steady clock, so a change of the system time cannot trip the timeout.
  Clock::time_point started;
};

// Holds what the workers have in common: program, environment and options. The options are kept by
// reference and must outlive it; Run passes the Sweep's own member.
class Launcher {
 public:
  Launcher(const std::string& program, const SimOptions& options) : program_(program), options_(options) {
    for (char** e = environ; e && *e; ++e) {
      std::string entry = *e;
      // The inherited entry is dropped so that the name does not stand twice in the environment,
      // where the old value could win.
      if (options.resources && entry.rfind("TRAPFALL_RESOURCES=", 0) == 0) continue;
      env_.push_back(entry);
    }
    if (options.resources) env_.push_back("TRAPFALL_RESOURCES=" + fs::absolute(*options.resources).string());
  }

  // The worker's pid, or -1 when it could not be started. It boots through the start-up scene,
  // which fetches the remote configuration from the sweep's backend.
  pid_t Start(const fs::path& dir, uint32_t seed, const fs::path& player, const std::string& backend) const {
    // A worker plays one level, and the start data in its data folder decide which, so "--levels
    // 1" is right for level 7 too.
    std::vector<std::string> args = {program_,
                                     "--headless",
                                     "--bot",
                                     "--player",
                                     player.string(),
                                     "--levels",
                                     "1",
                                     "--seed",
                                     std::to_string(seed),
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--trace",
                                     (dir / "trace.jsonl").string(),
                                     "--seconds",
                                     Number(options_.gameLimit),
                                     "--backend",
                                     backend};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn is done.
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
    const std::string errFile = (dir / "stderr.txt").string();
    // Kept in the game's folder because Evaluate quotes its last line as the reason for a crash.
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group: a Ctrl-C on the terminal reaches the sweep, which stops the workers itself.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across an exec, so both are put back to their default action
    // for the worker.
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, hence strerror(failed) and not errno. The
    // message goes into the worker's stderr file, where Evaluate looks for a reason.
    const int failed = posix_spawn(&pid, program_.c_str(), &files, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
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

void Kill(pid_t pid) {
  // For pid -1 the group call would address process 1, and for 0 this process's own group.
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  // Collects the killed worker so that no zombie stays behind; a wait interrupted by a signal is
  // tried again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Judges a game by its trace first and by how the process ended second. An empty status means the
// sweep stopped the worker at the timeout.
GameRecord Evaluate(const Worker& w, uint32_t seed, const std::string& skill, std::optional<int> status,
                    const SimOptions& options) {
  GameRecord r;
  {
    std::ifstream trace(w.dir / "trace.jsonl");
    r = ReadTrace(trace);
  }
  r.level = w.level;
  r.seed = seed;
  r.skill = skill;
  // Comes before the test for a win: a win on level 3 must not count when level 7 was asked for.
  if (r.started && r.playedLevel != 0 && r.playedLevel != w.level) {
    // The start data did not take: this game's figures belong to another level.
    r.outcome = Outcome::Crashed;
    r.detail = "the game opened on level " + std::to_string(r.playedLevel);
    return r;
  }
  // A win in the trace stands however the process ended afterwards, even by a crash or the
  // timeout.
  if (r.outcome == Outcome::Won) return r;
  // Giving up is accepted when the worker exited with 0 or had to be stopped at the timeout; with
  // another ending the game counts as crashed.
  if (r.outcome == Outcome::GaveUp && (!status || (WIFEXITED(*status) && WEXITSTATUS(*status) == 0))) {
    r.detail = "gave up after " + Number(std::round(r.realSeconds)) + " s of play";
    return r;
  }
  if (r.outcome == Outcome::GaveUp) r.outcome = Outcome::Crashed;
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
    // What remains is exit status 0 with neither a win nor a surrender in the trace, reported as
    // the play limit reached.
    r.outcome = Outcome::NotWon;
    r.detail = "not won in " + Number(options.gameLimit) + " s of play";
  }
  if (!why.empty() && r.outcome == Outcome::Crashed) r.detail += ": " + why;
  return r;
}

}  // namespace

// Deals the seeds out in turn: of seeds 1 to 8, shard 2 of 3 takes indexes 1, 4 and 7, which are
// seeds 2, 5 and 8. Shards do not overlap, and one is empty when there are fewer seeds than its
// index.
std::vector<uint32_t> ShardSeeds(const std::vector<uint32_t>& seeds, int shardIndex, int shardCount) {
  std::vector<uint32_t> slice;
  for (size_t i = static_cast<size_t>(shardIndex - 1); i < seeds.size(); i += static_cast<size_t>(shardCount))
    slice.push_back(seeds[i]);
  return slice;
}

// Counts files and does not read their numbers, yet the constructor uses the count as the last
// level, so levels have to be numbered from 1 without gaps. A missing folder gives 0.
int LevelsIn(const fs::path& resources) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(resources / "Levels", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") ++count;
  return count;
}

// Single quotes keep the shell from expanding anything inside; it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";  // close, an escaped quote, open again
    else quoted += c;
  }
  return quoted + "'";
}

std::vector<std::string> RunInfo::skills() const {
  std::vector<std::string> names;
  for (const PlayerModel& p : players) names.push_back(p.name);
  return names;
}

// Gives one model per requested name, in the order asked. The file is searched before the built-in
// players, so an entry called expert replaces the built-in one.
std::optional<std::vector<PlayerModel>> ResolvePlayers(const SimOptions& options, std::string& error) {
  std::vector<PlayerModel> fromFile;
  if (options.players) {
    std::optional<std::vector<PlayerModel>> read = ReadPlayersFile(options.players->string(), error);
    if (!read) return std::nullopt;
    fromFile = std::move(*read);
  }
  std::vector<PlayerModel> players;
  for (const std::string& skill : options.skills) {
    auto it = std::find_if(fromFile.begin(), fromFile.end(), [&](const PlayerModel& p) { return p.name == skill; });
    if (it != fromFile.end()) {
      players.push_back(*it);
    } else if (std::optional<PlayerModel> built = PlayerModel::Named(skill)) {
      players.push_back(*built);
    } else {
      error = "no player named \"" + skill + "\" (novice, casual, expert" +
              (options.players ? std::string(" or one of ") + options.players->string() : std::string()) + ")";
      return std::nullopt;
    }
  }
  return players;
}

std::optional<std::map<std::string, std::string>> ReadRemoteDocument(const fs::path& file, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the remote configuration " + file.string();
    return std::nullopt;
  }
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so meets the same refusal as a list or a number.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object()) {
    error = file.string() + " is not a remote configuration (a JSON object of key to text value)";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it->is_string()) {
      error = file.string() + ": the value of \"" + it.key() + "\" is not a text (the backend serves text, e.g. \"45\")";
      return std::nullopt;
    }
    values[it.key()] = it->get<std::string>();
  }
  return values;
}

// Names a range of one level. Without --fresh the sweep still plays from level 1 up to it, so the
// game starts from carried data as it did here.
std::string ReproduceCommand(const RunInfo& run, const GameRecord& game) {
  std::string command = "trapfall simulate --levels " + std::to_string(game.level) + "-" + std::to_string(game.level) +
                        " --seed-list " + std::to_string(game.seed) + " --skill " + ShellQuoted(game.skill);
  if (!run.playersFile.empty()) command += " --players " + ShellQuoted(run.playersFile);
  if (!run.remoteFile.empty()) command += " --remote-config " + ShellQuoted(run.remoteFile);
  if (run.fresh) command += " --fresh";
  if (!run.resources.empty()) command += " --resources " + ShellQuoted(run.resources);
  command += " --game-limit " + Number(run.gameLimit);
  return command;
}

// Fixes everything the run and its report depend on before a game starts. File paths are made
// absolute so that the commands ReproduceCommand prints work from another folder.
Sweep::Sweep(SimOptions options, SweepSetup setup, fs::path outDir, std::string workerProgram)
    : options_(std::move(options)), outDir_(std::move(outDir)), worker_(std::move(workerProgram)) {
  const fs::path resources = options_.resources ? fs::absolute(*options_.resources) : engine::DefaultResourcesDir();
  info_.players = std::move(setup.players);
  if (options_.players) info_.playersFile = fs::absolute(*options_.players).string();
  if (options_.remoteConfig) info_.remoteFile = fs::absolute(*options_.remoteConfig).string();
  // The shipped document, with the values a remote configuration file gives in place of its own.
  std::string unused;
  if (auto shipped = ReadRemoteDocument(
          resources / "backend" / std::string(services::BackendServer::REMOTE_CONFIG_PATH).substr(1), unused))
    info_.remote = std::move(*shipped);
  // Laid over the shipped values key by key, so a key the file does not name keeps its shipped
  // value.
  if (setup.remote)
    for (auto& [key, value] : *setup.remote) info_.remote[key] = value;
  info_.build = FileHash(worker_);
  info_.files = FileHashes(resources);
  info_.firstLevel = options_.firstLevel;
  // The max keeps the range from being empty when --resources or the default folder has fewer
  // levels than firstLevel.
  info_.lastLevel = options_.lastLevel > 0 ? options_.lastLevel : std::max(options_.firstLevel, LevelsIn(resources));
  info_.fresh = options_.fresh;
  info_.seeds = ShardSeeds(options_.seeds, options_.shardIndex, options_.shardCount);
  // Sorted after slicing: the slices follow the order the seeds were given in, so sorting must not
  // come first.
  std::sort(info_.seeds.begin(), info_.seeds.end());
  if (options_.resources) info_.resources = resources.string();
  info_.gameLimit = options_.gameLimit;
  if (options_.shardCount > 1) info_.shard = std::to_string(options_.shardIndex) + "/" + std::to_string(options_.shardCount);
  // Counts reported games only: 4 seeds, 3 players and levels 3 to 7 make 4 x 3 x 5 = 60. Run's
  // own total also has the lead-in levels 1 and 2, 84 games in all.
  info_.planned = static_cast<int>(info_.seeds.size() * info_.players.size()) * (info_.lastLevel - info_.firstLevel + 1);
  info_.knobs = ReadKnobs(resources, info_.firstLevel, info_.lastLevel);
}

std::vector<GameRecord> Sweep::Run(Progress& progress) {
  // Every game is its own chain when levels start fresh; otherwise a seed plays from level 1 up.
  std::vector<Chain> chains;
  for (size_t player = 0; player < info_.players.size(); ++player)
    for (uint32_t seed : info_.seeds) {
      if (info_.fresh) {
        for (int level = info_.firstLevel; level <= info_.lastLevel; ++level) chains.push_back({seed, player, {level}});
      } else {
        // Starts at level 1 even when firstLevel is higher, because the carried data come from
        // playing the levels before. Those lead-in games are not reported.
        Chain chain{seed, player, {}};
        for (int level = 1; level <= info_.lastLevel; ++level) chain.levels.push_back(level);
        chains.push_back(chain);
      }
    }
  // Each player's model as a file for its workers, and the publisher's backend serving the remote
  // configuration, so every game reads it as a player's device does: fetched at start-up.
  std::error_code ec;
  std::vector<fs::path> playerFiles;
  fs::create_directories(outDir_ / "players", ec);
  for (const PlayerModel& p : info_.players) {
    nlohmann::ordered_json j;
    j["name"] = p.name;
    j.update(ToJson(p));
    playerFiles.push_back(fs::absolute(outDir_ / "players" / (p.name + ".json")));
    std::ofstream(playerFiles.back()) << j.dump(2) << "\n";
  }
  const fs::path content = outDir_ / "backend";
  const fs::path shippedContent = info_.resources.empty() ? services::BackendServer::DefaultContentDir()
                                                          : fs::path(info_.resources) / "backend";
  // Cleared first, so that nothing from an earlier sweep into the same folder is served.
  fs::remove_all(content, ec);
  fs::create_directories(content, ec);
  fs::copy(shippedContent, content, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  {
    // Written after the copy, which would otherwise put the shipped document back over the merged
    // one.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const auto& [key, value] : info_.remote) document[key] = value;
    std::ofstream(content / std::string(services::BackendServer::REMOTE_CONFIG_PATH).substr(1)) << document.dump(2)
                                                                                               << "\n";
  }
  services::BackendServer backend;
  const std::string backendUrl = backend.Start(fs::absolute(content)) ? backend.BaseUrl() : std::string("none");
  if (backendUrl == "none")
    std::fprintf(stderr, "trapfall simulate: the backend could not start (%s); games run on built-in remote values\n",
                 backend.error().c_str());
  int total = 0;
  for (const Chain& c : chains) total += static_cast<int>(c.levels.size());

  // hardware_concurrency may return 0 when the count is unknown; at least one job is needed for a
  // game to start.
  const int jobs = options_.jobs > 0 ? options_.jobs : std::max(1u, std::thread::hardware_concurrency());
  const Launcher launcher(worker_, options_);
  // Cleared before the handlers go in, so a stop from an earlier Run does not end this one at
  // once.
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
  // Closes one game: judges it, moves its chain on and decides whether its folder may go. It also
  // serves games that never started.
  auto finish = [&](const Worker& w, std::optional<int> status) {
    Chain& chain = chains[w.chain];
    GameRecord r = Evaluate(w, chain.seed, info_.players[chain.player].name, status, options_);
    // Must read lastFailed before the next statement overwrites it with this game's result.
    if (chain.lastFailed && !info_.fresh)
      r.detail += (r.detail.empty() ? "" : "; ") + std::string("after level ") + std::to_string(*chain.lastFailed) +
                  " was not won";
    chain.lastFailed = r.outcome == Outcome::Won ? std::nullopt : std::optional<int>(w.level);
    chain.running = false;
    // Set after a loss too, so the next level then starts from the loser's folder.
    chain.lastData = w.dir / "data";
    ++chain.next;
    ++done;
    ++played_;
    // Lead-in games below firstLevel leave no record, and their folders go even when they failed.
    const bool reported = w.level >= info_.firstLevel;
    // A failed game's folder stays for its reproduction; a won or given-up one is done with.
    if (!options_.keepTraces && (!IsFailure(r.outcome) || !reported)) finishedDirs.push_back(w.dir);
    if (reported) results.push_back(std::move(r));
  };

  while (!stopRequested) {
    // Start what may start.
    for (size_t c = 0; c < chains.size() && static_cast<int>(running.size()) < jobs; ++c) {
      Chain& chain = chains[c];
      // Skips chains with a game in flight or no levels left; lower indexes are offered a free
      // slot first.
      if (chain.running || chain.next >= chain.levels.size()) continue;
      Worker w;
      w.chain = c;
      w.level = chain.levels[chain.next];
      w.dir = outDir_ / "work" /
              ("L" + std::to_string(w.level) + "-" + info_.players[chain.player].name + "-s" + std::to_string(chain.seed));
      std::error_code ec;
      // Removes what an earlier sweep left under the same name, so its trace is not read as this
      // game's.
      fs::remove_all(w.dir, ec);
      fs::create_directories(w.dir, ec);
      const bool carried = !info_.fresh && chain.lastData.has_value();
      const bool prepared =
          WriteStartState(w.dir / "data", w.level, carried ? chain.lastData : std::nullopt, options_.resources);
      w.started = Clock::now();
      w.pid = prepared ? launcher.Start(w.dir, chain.seed, playerFiles[chain.player], backendUrl) : -1;
      chain.running = true;
      if (w.pid < 0) {
        if (!prepared) std::ofstream(w.dir / "stderr.txt", std::ios::app) << "the start data could not be written\n";
        // 1 << 8 is 256, the wait status of a process that exited with 1, so Evaluate records a
        // crash and adds the reason from stderr.txt.
        finish(w, 1 << 8);
        continue;
      }
      running.push_back(w);
    }
    if (running.empty()) break;
    std::this_thread::sleep_for(kPoll);
    // i moves on only past a worker that is still running; after an erase the next one has slid
    // into the same place.
    for (size_t i = 0; i < running.size();) {
      int status = 0;
      const pid_t got = ::waitpid(running[i].pid, &status, WNOHANG);
      std::optional<int> ended;
      if (got == running[i].pid) {
        ended = status;
      } else if (std::chrono::duration<double>(Clock::now() - running[i].started).count() > options_.timeout) {
        // ended stays empty, which is how Evaluate learns of the timeout.
        Kill(running[i].pid);
      } else {
        ++i;
        continue;
      }
      // Has to come before the erase, since finish works on a reference to this element.
      finish(running[i], ended);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    progress.Update(done, static_cast<int>(running.size()));
  }

  if (stopRequested) {
    info_.complete = false;
    // The workers have process groups of their own, so the terminal's Ctrl-C did not reach them
    // and they are killed here.
    for (const Worker& w : running) {
      Kill(w.pid);
      if (w.level < info_.firstLevel) continue;
      GameRecord r;
      {
        std::ifstream trace(w.dir / "trace.jsonl");
        r = ReadTrace(trace);
      }
      r.level = w.level;
      r.seed = chains[w.chain].seed;
      r.skill = info_.players[chains[w.chain].player].name;
      // Replaces whatever the trace gave, and the folder stays, as it was never queued for
      // removal.
      r.outcome = Outcome::Interrupted;
      r.detail = "stopped by Ctrl-C";
      results.push_back(std::move(r));
    }
    running.clear();
  }
  progress.Update(done, 0);
  progress.Finish();
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);

  // Left until no worker runs, because a finished game's data folder is what the next game of its
  // chain starts from.
  for (const fs::path& dir : finishedDirs) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Stopped after the workers are gone, since they fetch their remote values from it.
  backend.Stop();
  // Results come in the order games ended, which changes with the number of jobs and the load.
  SortGames(results, info_.skills());
  return results;
}

}  // namespace app::simulate
