// The balance simulator's sweeps: workers that fail in every way a worker can, shards merged into the
// single run, Ctrl-C, the start data a level's worker gets, and two outputs compared. A small script
// stands in for the game where the game itself is not the point; one sweep plays the real game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/run_game.h"
#include "app/simulate/compare.h"
#include "app/simulate/outputs.h"
#include "app/simulate/simulate.h"
#include "app/simulate/start_state.h"
#include "engine/core/world.h"
#include "framework/Scripts/Managers/DataManager.h"
#include "framework/Scripts/PrefManager.h"
#include "game/Scripts/Obstacle/ObstacleData.h"

// Most tests call the simulator's Main in this process, with a shell script passed as the worker,
// and then judge it by its exit status and by the summary, table, report and traces under the
// output folder. The fixture gives such a test its own temporary folder and writes the script
// there, and the script picks its way of ending from the seed alone, so a seed list is also a list
// of expected outcomes. The Ctrl-C test spawns the game's executable instead, because the signal
// has to reach a separate process; it hands over this environment. The tests without the fixture
// call the command, comparison and option functions directly on values built in memory.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace app::simulate;

// Plays "level N" of the data folder's path in 10 N + seed seconds, except that seed 3 is killed
// mid-game, seed 4 hangs, seed 5 runs out of time and seed 6 exits with an error.
const char* kMockWorker = R"sh(#!/bin/sh
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed=$2; shift ;;
    --data-dir) data=$2; shift ;;
    --trace) trace=$2; shift ;;
  esac
  shift
done
game=$(basename "$(dirname "$data")")
level=${game#L}; level=${level%%-*}
t=$((level * 10 + seed))
echo '{"frame":0,"t":0.0,"event":"scene_loaded","scene":"Main"}' > "$trace"
echo "{\"frame\":1,\"t\":1.0,\"event\":\"game_start\",\"level\":$level,\"money\":50}" >> "$trace"
echo "{\"frame\":1,\"t\":1.0,\"event\":\"wave_start\",\"wave\":0}" >> "$trace"
echo "{\"frame\":2,\"t\":2.0,\"event\":\"obstacle_spawned\",\"type\":\"Pike\",\"gridId\":1}" >> "$trace"
echo "{\"frame\":3,\"t\":3.0,\"event\":\"money_changed\",\"balance\":$((seed * 7))}" >> "$trace"
echo "{\"frame\":4,\"t\":4.0,\"event\":\"chibi_damaged\",\"damage\":$seed.5,\"money\":1,\"chibi\":2,\"fatal\":true,\"kind\":\"Saw\"}" >> "$trace"
case "$seed" in
  3) printf '{"frame":5,"t":5.0,"event":"chib' >> "$trace"; kill -KILL $$ ;;
  4) echo $$ > "$(dirname "$data")/pid"; sleep 600; exit 0 ;;
  5) exit 0 ;;
  6) echo "trapfall: the level template is missing" >&2; exit 3 ;;
esac
echo "{\"frame\":9,\"t\":$t.0,\"event\":\"chibi_death\",\"chibi\":2,\"price\":25}" >> "$trace"
echo "{\"frame\":9,\"t\":$((t + 1)).0,\"event\":\"game_win\",\"level\":$level}" >> "$trace"
)sh";

// A short name for the test helper, which the polling loops and file comparisons below use often.
const auto Read = &app_test::ReadFile;

// Owns the temporary folder and the script in it. Everything a test writes goes below `dir`, so
// removing that one folder cleans up after it.
class SimulateSweep : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time out of each other's
  // folders.
  SimulateSweep() {
    dir = fs::temp_directory_path() / ("trapfall-simulate-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by a run that died may already have this name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    mock = dir / "mock-worker.sh";
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete on disk, and no longer open for writing, before a worker executes it.
    std::ofstream(mock) << kMockWorker;
    // A newly written file has no execute bit, and the simulator has to start this one as a
    // program.
    fs::permissions(mock, fs::perms::owner_all);
  }
  ~SimulateSweep() override { fs::remove_all(dir); }

  // Returns Main's exit status. The tests below expect 1 for a sweep or merge that ran but has
  // failures, and 2 for a request that was refused.
  int Simulate(std::vector<std::string> args) {
    args.insert(args.end(), {"--worker", mock.string(), "--jobs", "4"});
    return Main(args);
  }
  // Parsing with exceptions turned off gives a discarded value for text that is not JSON. A test
  // can then fail on is_object() with a message instead of being thrown out of.
  nlohmann::json Summary(const std::string& out) {
    return nlohmann::json::parse(Read(dir / out / "summary.json"), nullptr, false);
  }

  fs::path dir, mock;
};

// Five seeds on two levels make ten games. Seed 1 wins both of its games and the other four seeds
// fail on each level, which gives eight failures.
TEST_F(SimulateSweep, EveryFailedWorkerIsNamedWithTheSeedThatReproducesIt) {
  const std::string out = (dir / "out").string();
  // The two-second timeout is what ends seed 4, whose script would otherwise sleep for ten
  // minutes.
  EXPECT_EQ(Simulate({"--levels", "1-2", "--seed-list", "1,3,4,5,6", "--timeout", "2", "--out", out}), 1)
      << "a sweep with failures says so";
  const nlohmann::json summary = Summary("out");
  ASSERT_TRUE(summary.is_object());
  struct Case {
    uint32_t seed;
    const char* outcome;
    const char* detail;
  };
  // These are beginnings of the detail text, not the whole of it, because level 2 adds a remark
  // about level 1.
  const std::vector<Case> cases = {{3, "crashed", "killed by signal 9"},
                                   {4, "hung", "no result after 2 s; stopped"},
                                   {5, "not won", "not won in 1800 s of play"},
                                   {6, "crashed", "exit status 3: trapfall: the level template is missing"}};
  // Level 2 of a seed that failed level 1 still plays, from the data level 1 left, and says so.
  const nlohmann::json& failures = summary["failures"];
  // Together with the search below, the exact count shows that the won games of seed 1 are not
  // listed as failures.
  ASSERT_EQ(failures.size(), 2 * cases.size()) << failures.dump(1);
  for (int level : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(c.seed));
      // Searching by level and seed leaves the order of the failures open.
      auto it = std::find_if(failures.begin(), failures.end(), [&](const nlohmann::json& f) {
        return f["level"] == level && f["seed"] == c.seed;
      });
      ASSERT_NE(it, failures.end());
      EXPECT_EQ((*it)["outcome"], c.outcome);
      const std::string detail = (*it)["detail"];
      // rfind with position 0 can only match at the very start, so this is a starts-with test. The
      // same form is used for the command below.
      EXPECT_EQ(detail.rfind(c.detail, 0), 0u) << detail;
      // Compares two truth values, so the remark must be there on level 2 and must be absent on
      // level 1.
      EXPECT_EQ(detail.find("after level 1 was not won") != std::string::npos, level == 2) << detail;
      // For level 2 and seed 4 the command has to begin with "trapfall simulate --levels 2-2
      // --seed-list 4". Whatever options follow are left open.
      EXPECT_EQ((*it)["reproduce"].get<std::string>().rfind("trapfall simulate --levels " + std::to_string(level) + "-" +
                                                                std::to_string(level) + " --seed-list " +
                                                                std::to_string(c.seed),
                                                            0),
                0u);
      EXPECT_TRUE(fs::exists(dir / "out" / "work" / ("L" + std::to_string(level) + "-expert-s" + std::to_string(c.seed)) /
                             "trace.jsonl"))
          << "a failed game's trace is kept";
    }
  // The sweep ran without --keep-traces, so only games that were not won leave a folder behind.
  EXPECT_FALSE(fs::exists(dir / "out" / "work" / "L1-expert-s1")) << "a won game's folder is cleared";

  // The killed game keeps what its trace said before it died.
  for (const auto& g : summary["games"])
    if (g["seed"] == 3 && g["level"] == 1) {
      // The script cuts seed 3's last trace line off in the middle of a word before killing
      // itself. The whole lines before it must still count.
      EXPECT_TRUE(g["started"].get<bool>());
      // The script writes the damage as the seed followed by ".5", so seed 3 did 3.5.
      EXPECT_EQ(g["damage"]["Saw"], 3.5);
    }
  const nlohmann::json& level1 = summary["levels"][0];
  EXPECT_EQ(level1["games"], 5);
  EXPECT_EQ(level1["won"], 1);
  // Seeds 3 and 6: death by a signal and a non-zero exit status both count as a crash.
  EXPECT_EQ(level1["crashed"], 2);
  EXPECT_EQ(level1["hung"], 1);
  EXPECT_EQ(level1["notWon"], 1);
  // Crashed and hung games are left out of the divisor: 1 won / (1 won + 1 not won) = 0.5. Over
  // all five games it would be 0.2.
  EXPECT_DOUBLE_EQ(level1["winShare"].get<double>(), 0.5) << "of the games a player ended: one won, one out of time";
  const std::string csv = Read(dir / "out" / "games.csv");
  // A row of the table begins with level, seed and outcome.
  EXPECT_NE(csv.find("1,3,crashed,"), std::string::npos);
  EXPECT_NE(csv.find("2,4,hung,"), std::string::npos);
}

TEST_F(SimulateSweep, AResourcesFolderWithoutLevelsStopsBeforeAnyGame) {
  // This copy has a Levels folder with nothing in it, while the other case does not exist at all.
  // Both must be refused alike.
  fs::create_directories(dir / "copy" / "Levels");
  for (const fs::path& resources : {dir / "missing", dir / "copy"})
    EXPECT_EQ(Simulate({"--resources", resources.string(), "--out", (dir / "out").string()}), 2) << resources;
  // The check has to come before the output folder is created, or a refused sweep would leave an
  // empty result behind.
  EXPECT_FALSE(fs::exists(dir / "out")) << "no games were played";
}

TEST(SimulateReproduce, TheCommandNamesAResourcesFolderAsOneShellWord) {
  // A plain path, one with spaces, one with a single quote, and one that a shell would expand if
  // the quoting let it through.
  for (const std::string folder : {"/tmp/tuned", "/tmp/my tuned copy", "/tmp/designer's copy", "/tmp/$(echo no)`echo way`"}) {
    RunInfo run;
    run.resources = folder;
    // The limit appears in the command straight after the folder, and its option name marks where
    // the folder's word ends.
    run.gameLimit = 1800;
    GameRecord game;
    game.level = 4;
    game.seed = 7;
    const std::string command = ReproduceCommand(run, game);
    // The shell prints the word after --resources back as it reads it.
    const std::string words = command.substr(command.find("--resources ") + 12);
    // A folder that fell apart into several words would show: printf repeats its format for each
    // argument, and "/tmp/my tuned copy" would come back as "/tmp/mytunedcopy".
    FILE* shell = ::popen(("printf %s " + words.substr(0, words.find(" --game-limit"))).c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, shell);
    ::pclose(shell);
    // Built from the number of bytes read, so the whole output is compared, with nothing trimmed.
    EXPECT_EQ(std::string(buffer, n), folder) << command;
  }
}

// Plays the same 15 games once as a single sweep and once as three shards, and requires the merged
// files to equal those of the single sweep.
TEST_F(SimulateSweep, ShardsMergedAreTheSingleRun) {
  // The seeds are deliberately out of order, so a merge that sorted them or appended shard after
  // shard would differ from the single run.
  const std::vector<std::string> sweep = {"--levels", "2-4", "--seed-list", "9,1,2,6,5"};
  // Appends options to a copy, so all four runs share exactly the same levels and seeds.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = sweep;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  Simulate(with({"--out", (dir / "single").string()}));
  // The first character of "2/3" names the folder, here "shard2".
  for (const char* shard : {"1/3", "2/3", "3/3"})
    Simulate(with({"--shard", shard, "--out", (dir / ("shard" + std::string(1, shard[0]))).string()}));
  EXPECT_EQ(Summary("shard2")["run"]["seeds"], nlohmann::json::parse("[1,5]")) << "every third seed of the list";
  EXPECT_EQ(Summary("shard1")["run"]["shard"], "1/3");

  // The folders are given as 3, 1, 2, so the result may not depend on the order of the arguments.
  ASSERT_EQ(Main({"merge", (dir / "shard3").string(), (dir / "shard1").string(), (dir / "shard2").string(), "--out",
                  (dir / "merged").string()}),
            1)
      << "seed 6 crashed in every level";
  // The files are compared byte for byte, and the games were really played twice. Anything that
  // varies between runs, such as a measured duration or the output path, would break this if it
  // were written to them. Comparing inside EXPECT_TRUE keeps whole files out of a failure message.
  for (const char* file : {"summary.json", "games.csv", "report.html"})
    EXPECT_TRUE(Read(dir / "single" / file) == Read(dir / "merged" / file)) << file;
  EXPECT_EQ(Summary("merged")["games"].size(), 15u);

  // Shards that do not belong together are refused.
  EXPECT_EQ(Main({"merge", (dir / "shard1").string(), (dir / "shard1").string(), "--out", (dir / "twice").string()}), 2);
  // This sweep covers other levels and other seeds than shard 1, so the two cannot be parts of one
  // run.
  Simulate({"--levels", "2-3", "--seed-list", "2", "--out", (dir / "other").string()});
  EXPECT_EQ(Main({"merge", (dir / "shard1").string(), (dir / "other").string(), "--out", (dir / "mixed").string()}), 2);
  EXPECT_EQ(Main({"merge", (dir / "nothing-here").string(), "--out", (dir / "none").string()}), 2);
  EXPECT_FALSE(fs::exists(dir / "twice"));
}

TEST_F(SimulateSweep, CtrlCStopsTheWorkersAndLeavesAReportOfTheFinishedGames) {
  const fs::path out = dir / "out";
  // Three jobs let all three seeds run at once, so seed 4 hanging does not hold seed 2 back. The
  // long timeout keeps seed 4 from being stopped as hung before the signal is sent.
  std::vector<std::string> args = {app_test::GamePath(), "simulate", "--levels", "1-1", "--seed-list", "1,4,2",
                                   "--jobs", "3", "--timeout", "60", "--worker", mock.string(), "--out", out.string()};
  // The pointers lead into the strings of `args`, which must stay unchanged until the process is
  // spawned.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The argument list has to end in a null pointer, which is how its length is found.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Progress goes to the error stream, and the test can follow it from outside only because that
  // stream is a file.
  posix_spawn_file_actions_addopen(&files, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t simulate = 0;
  ASSERT_EQ(posix_spawn(&simulate, argv[0], &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);

  // Stopped once the sweep has seen seeds 1 and 2 end (its progress line) and seed 4 hangs. The
  // limit only guards against a sweep that never gets there, however slow the machine.
  const fs::path pidFile = out / "work" / "L1-expert-s4" / "pid";
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  // Both signs are needed. The file alone could appear while seeds 1 and 2 are still playing, and
  // the progress line alone does not show that seed 4 has started.
  while (!(fs::exists(pidFile) && Read(dir / "stderr.txt").find("2/3 games") != std::string::npos) &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop also ends when the time limit passes, so both conditions are checked again before
  // anything is stopped.
  ASSERT_TRUE(fs::exists(pidFile)) << Read(dir / "stderr.txt");
  ASSERT_NE(Read(dir / "stderr.txt").find("2/3 games"), std::string::npos) << Read(dir / "stderr.txt");
  // stoi stops at the newline that echo puts after the number.
  const pid_t hanging = std::stoi(Read(pidFile));
  ::kill(simulate, SIGINT);
  int status = 0;
  ::waitpid(simulate, &status, 0);
  // The simulator must handle the signal and exit by itself. Dying from it would leave no exit
  // status to read.
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is the shell's convention for a stop by Ctrl-C: 128 plus signal number 2.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // Signal 0 delivers nothing and only asks whether the process exists. A dead child that nobody
  // has waited for still exists, so the worker must have been reaped as well.
  EXPECT_EQ(::kill(hanging, 0), -1) << "the worker is gone";

  const nlohmann::json summary = Summary("out");
  ASSERT_TRUE(summary.is_object()) << Read(dir / "stderr.txt");
  EXPECT_FALSE(summary["run"]["complete"].get<bool>());
  // Keyed by seed, so the comparison does not depend on the order in which the games were listed
  // or ended.
  std::map<uint32_t, std::string> outcomes;
  for (const auto& g : summary["games"]) outcomes[g["seed"].get<uint32_t>()] = g["outcome"];
  EXPECT_EQ(outcomes, (std::map<uint32_t, std::string>{{1, "won"}, {2, "won"}, {4, "interrupted"}}));
  EXPECT_TRUE(summary["failures"].empty()) << "a stopped game is not a finding";
  EXPECT_NE(Read(out / "report.html").find("stopped before its end"), std::string::npos);
}

// Writes a won level's data by hand, derives two start folders from it or from nothing, and opens
// each as the game would.
TEST_F(SimulateSweep, ALevelsWorkerStartsFromWhatWinningTheLevelBeforeLeft) {
  const fs::path before = dir / "before", after = dir / "after", fresh = dir / "fresh";
  {
    // PrefManager's calls are static and name no world, so each world lives in a block of its own
    // and is gone before the next folder is opened.
    engine::WorldConfig config;
    config.dataDir = before;
    engine::World world(config);
    Tandrel::PrefManager::SetLevel(1);
    // Any amount other than 50 would do. It shows below that the money is set anew and not carried
    // over.
    Tandrel::PrefManager::SetMoney(912);
    Tandrel::PrefManager::TutorialCompleted();
    for (int i = 0; i < 3; ++i) Tandrel::PrefManager::IncrementTutoIndex();
    GameData data;
    data.unlockedTypes = {ObstacleType::Pike, ObstacleType::Saw};
    // One placed trap, there so that its disappearance from the new level can be seen.
    data.obstacleDatas = {ObstacleData{ObstacleType::Saw, 1, 4, true}};
    ASSERT_TRUE(Tandrel::DataManager().WriteJson(data));
  }
  // Level 2 built on the data level 1 left: progress and unlocked types are carried over, money
  // and layout are not.
  ASSERT_TRUE(WriteStartState(after, 2, before, std::nullopt));
  // Without a folder from an earlier level only the level number is set, so the tutorial still
  // counts as unplayed.
  ASSERT_TRUE(WriteStartState(fresh, 5, std::nullopt, std::nullopt));
  {
    engine::WorldConfig config;
    config.dataDir = after;
    engine::World world(config);
    EXPECT_EQ(Tandrel::PrefManager::GetLevel(), 2);
    EXPECT_EQ(Tandrel::PrefManager::GetMoney(), 50) << "the start money, as the Next button gives";
    EXPECT_TRUE(Tandrel::PrefManager::IsTutorialPlayed());
    EXPECT_EQ(Tandrel::PrefManager::GetTutorialIndex(), 3);
    std::optional<std::vector<GameData>> saved = Tandrel::DataManager().ReadJson<GameData>();
    // Stops here if the record is missing, since front() on an empty list is undefined.
    ASSERT_TRUE(saved && saved->size() == 1);
    EXPECT_EQ(saved->front().unlockedTypes, (std::vector<ObstacleType>{ObstacleType::Pike, ObstacleType::Saw}));
    EXPECT_TRUE(saved->front().obstacleDatas.empty()) << "a new level's field is empty";
  }
  {
    engine::WorldConfig config;
    config.dataDir = fresh;
    engine::World world(config);
    EXPECT_EQ(Tandrel::PrefManager::GetLevel(), 5);
    EXPECT_FALSE(Tandrel::PrefManager::IsTutorialPlayed());
    EXPECT_FALSE(fs::exists(fresh / "GameData.json")) << "the game makes its own fresh record";
  }
}

TEST_F(SimulateSweep, TheRealGamePlaysTwoLevelsInARowWithTheBuiltInPlayer) {
  const fs::path out = dir / "out";
  // Calls Main directly because Simulate would add the script as the worker. Seed 3 is the one
  // that kills the script, but here it only seeds a real game. The traces are kept because a won
  // game's folder is otherwise cleared, and one is read below.
  ASSERT_EQ(Main({"--levels", "1-2", "--seed-list", "3", "--out", out.string(), "--keep-traces", "--worker",
                  app_test::GamePath()}),
            0);
  const nlohmann::json summary = Summary("out");
  ASSERT_EQ(summary["games"].size(), 2u);
  for (const auto& g : summary["games"]) {
    EXPECT_EQ(g["outcome"], "won") << g.dump();
    // Holds for level 2 as well, so the money earned on level 1 is not carried into it.
    EXPECT_EQ(g["moneyStart"], 50);
    EXPECT_GT(g["chibis"].get<int>(), 0);
    EXPECT_FALSE(g["damage"].empty());
    EXPECT_EQ(g["damage"].count("unknown"), 0u) << "every hit names its trap kind";
  }
  // The second worker opened on level 2.
  const std::string level2 = Read(out / "work" / "L2-expert-s3" / "trace.jsonl");
  // Matches the raw text, so it relies on the trace writing its keys in this order and without
  // spaces.
  EXPECT_NE(level2.find(R"("event":"game_start","level":2)"), std::string::npos);
  EXPECT_NE(level2.find("chibi_landed"), std::string::npos);
}

// A remote value reaches every game the way a player's device gets it: fetched at start-up from the
// backend. A short interstitial period brings coffee breaks all through level 1.
TEST_F(SimulateSweep, TheGamePlaysUnderTheRemoteConfigurationItIsServed) {
  // Only two values are given, both as strings although they are numbers. The rest has to come
  // from the shipped document.
  std::ofstream(dir / "remote.json") << R"({"interstitial_time": "12", "coffee_break_gift_amount": "40"})";
  const fs::path out = dir / "out";
  ASSERT_EQ(Main({"--levels", "1-1", "--seed-list", "3", "--remote-config", (dir / "remote.json").string(), "--out",
                  out.string(), "--keep-traces", "--worker", app_test::GamePath()}),
            0);
  const nlohmann::json summary = Summary("out");
  EXPECT_EQ(summary["run"]["remote"]["interstitial_time"], "12");
  EXPECT_EQ(summary["run"]["remote"]["rewarded_active"], "false") << "the shipped document's other values stay";
  const nlohmann::json& game = summary["games"][0];
  EXPECT_EQ(game["outcome"], "won");
  // About 90 / 12 = 7 breaks would fit, so 3 leaves room for a quicker win or delayed breaks.
  EXPECT_GE(game["coffeeBreaks"].get<int>(), 3) << "a break every 12 s of a level of about 90 s";
  const std::string trace = Read(out / "work" / "L1-expert-s3" / "trace.jsonl");
  // 23 keys where the file gave two: the game was served the complete document. The source tells
  // that it was fetched.
  EXPECT_NE(trace.find(R"("event":"remote_config","keys":23,"source":"fetched")"), std::string::npos);

  // The same setting as a bare number is refused before any game, so no output folder appears.
  std::ofstream(dir / "numbers.json") << R"({"interstitial_time": 12})";
  EXPECT_EQ(Main({"--remote-config", (dir / "numbers.json").string(), "--out", (dir / "no").string()}), 2);
  EXPECT_FALSE(fs::exists(dir / "no"));
}

// Two remote configurations over the same eight seeds: the revenue rises on every seed, the time to win
// only scatters; a run over other seeds is not held against them without a warning.
TEST(SimulateCompare, EachChangeWithItsSpreadOverTheSeedsAndNoiseMarked) {
  // Builds a finished sweep in memory, one won game per seed, so every figure compared below is
  // known exactly.
  auto run = [](const std::string& interstitialTime, double extraRevenue, std::vector<uint32_t> seeds) {
    SweepOutput o;
    o.run.firstLevel = o.run.lastLevel = 1;
    o.run.seeds = seeds;
    o.run.players = {app::PlayerModel::Casual()};
    o.run.remote = {{"interstitial_time", interstitialTime}, {"rewarded_active", "false"}};
    o.run.build = "b1";
    o.run.files = {{"Levels/Level 1.json", "aa"}};
    for (uint32_t seed : seeds) {
      GameRecord g;
      g.level = 1;
      g.seed = seed;
      g.skill = "casual";
      g.started = true;
      g.outcome = Outcome::Won;
      // The time only scatters with the seed (up and down in turn); the revenue rises on every seed.
      g.seconds = 100 + ((seed + (extraRevenue > 0)) % 2 ? 7.0 : -7.0);
      g.realSeconds = 120;
      // Seed 1 earns 0.021 in the older run and 0.031 in the newer. The difference is 0.01 on
      // every seed, however much the seeds differ among themselves.
      g.revenue = 0.02 + 0.001 * seed + extraRevenue;
      o.games.push_back(g);
    }
    return o;
  };
  const std::vector<uint32_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const SweepOutput older = run("75", 0, eight), newer = run("45", 0.01, eight);
  const Comparison c = Compare(older, newer);
  EXPECT_TRUE(c.comparable);
  EXPECT_EQ(c.remoteChanges, (std::vector<std::string>{"interstitial_time: 75 -> 45"}));
  EXPECT_TRUE(c.fileChanges.empty());
  // A missing figure is reported and an empty one returned, because a fatal assertion cannot be
  // used in a function that returns a value.
  auto figure = [&](const Comparison& in, int level, const std::string& name) {
    for (const FigureChange& f : in.figures)
      if (f.level == level && f.figure == name) return f;
    ADD_FAILURE() << "no " << name << " on level " << level;
    return FigureChange{};
  };
  const FigureChange revenue = figure(c, 1, "ad revenue");
  EXPECT_TRUE(revenue.paired);
  // The tolerance only absorbs floating-point rounding.
  EXPECT_NEAR(revenue.change, 0.01, 1e-9);
  EXPECT_FALSE(revenue.withinNoise);
  const FigureChange time = figure(c, 1, "time to win");
  EXPECT_TRUE(time.withinNoise) << time.change << " " << time.low << " " << time.high;
  // The interval reaches to both sides of zero, so the direction of the change is open. That is
  // what marks it as noise.
  EXPECT_LT(time.low, 0);
  EXPECT_GT(time.high, 0);
  // Level 0 is no playable level, so figures stored under it cannot be mistaken for those of a
  // level.
  EXPECT_FALSE(figure(c, 0, "revenue per hour").withinNoise);
  // Every game is won on both sides, so there is no change to report.
  EXPECT_TRUE(figure(c, 1, "win share").withinNoise);

  const std::string text = CompareText(older, newer, c);
  for (const char* part : {"OLD: levels 1-1, 8 seeds (1-8), players casual", "remote interstitial_time: 75 -> 45",
                           "beyond noise", "within noise"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  const nlohmann::ordered_json json = CompareJson(older, newer, c);
  EXPECT_EQ(json["remoteChanges"][0], "interstitial_time: 75 -> 45");
  EXPECT_NE(CompareHtml(older, newer, c).find("beyond noise"), std::string::npos);

  // Four seeds against two others: said, and the changes are no longer per seed.
  SweepOutput fewer = run("45", 0.01, {9, 10});
  // A changed level file on top of the changed remote value, so no difference could be put down to
  // one cause.
  fewer.run.files = {{"Levels/Level 1.json", "bb"}};
  const Comparison apart = Compare(run("75", 0, {1, 2, 3, 4}), fewer);
  EXPECT_FALSE(apart.comparable);
  EXPECT_NE(apart.reasons.front().find("the seeds differ"), std::string::npos);
  EXPECT_EQ(apart.fileChanges, (std::vector<std::string>{"Levels/Level 1.json"}));
  // The two runs have no seed in common, so there is nothing to pair.
  EXPECT_FALSE(figure(apart, 1, "ad revenue").paired);
  bool mixed = false;
  // Looks through all the reasons, since only the one about the seeds is expected to come first.
  for (const std::string& r : apart.reasons) mixed = mixed || r.find("more than one thing changed") != std::string::npos;
  EXPECT_TRUE(mixed) << "remote values and a level file changed at once";

  std::string error;
  EXPECT_FALSE(ReadOutput(fs::temp_directory_path() / "trapfall-no-such-output", error));
  EXPECT_NE(error.find("no summary.json"), std::string::npos);
}

// A parse gives either options or a stop with its text, and the checks cover both sides.
TEST(SimulateOptions, WhatTheCommandLineSays) {
  struct Bad {
    std::vector<std::string> args;
    const char* error;
  };
  // The cases include a range that runs backwards, an empty entry between two commas, a shard
  // number above the shard count and an option whose value is missing at the end of the line.
  for (const Bad& c : std::vector<Bad>{{{"--levels", "3-1"}, "--levels needs A-B"},
                                       {{"--levels", "0-2"}, "--levels needs A-B"},
                                       {{"--seeds", "0"}, "--seeds needs a count"},
                                       {{"--seed-list", "1,,2"}, "--seed-list needs whole numbers"},
                                       {{"--shard", "3/2"}, "--shard needs I/N"},
                                       {{"--jobs"}, "--jobs needs a count of at least 1"},
                                       {{"--compare", "a"}, "--compare needs two outputs"},
                                       {{"merge"}, "merge needs the shard output folders"},
                                       {{"--colour"}, "unknown option: --colour"}}) {
    SimParse p = ParseSimOptions(c.args);
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.stop.text.rfind(c.error, 0), 0u) << p.stop.text;
  }
  SimParse p = ParseSimOptions({"--levels", "2-5", "--seed-list", "7,3,7", "--fresh", "--shard", "2/4", "--jobs", "6"});
  ASSERT_TRUE(p.options) << p.stop.text;
  EXPECT_EQ(p.options->firstLevel, 2);
  EXPECT_EQ(p.options->lastLevel, 5);
  // The second 7 is dropped and the given order stays; the list is not sorted. Both seeds are
  // still here despite --shard 2/4, so parsing does not divide them up.
  EXPECT_EQ(p.options->seeds, (std::vector<uint32_t>{7, 3}));
  EXPECT_TRUE(p.options->fresh);
  EXPECT_EQ(p.options->shardIndex, 2);
  EXPECT_EQ(p.options->shardCount, 4);
  EXPECT_EQ(p.options->jobs, 6);
  // Positions 2 and 5 of seven; the next would be 8, past the end.
  EXPECT_EQ(ShardSeeds({1, 2, 3, 4, 5, 6, 7}, 2, 3), (std::vector<uint32_t>{2, 5}));
  SimParse merge = ParseSimOptions({"merge", "a", "b", "--out", "c"});
  ASSERT_TRUE(merge.options);
  EXPECT_EQ(merge.options->inputs.size(), 2u);
}

}  // namespace
