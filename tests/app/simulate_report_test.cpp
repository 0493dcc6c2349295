// The simulator's report page opened in a real browser: headless Chromium draws report.html into a
// PNG, and the charts are there in it, in the colours they are drawn with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/run_game.h"
#include "app/simulate/outputs.h"

// POSIX leaves it to the program to declare this; RunLogged hands it on so that the child gets the
// same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace app::simulate;

// $TRAPFALL_CHROMIUM, else chromium on the PATH; empty when there is none.
std::string FindChromium() {
  // A path set by hand wins and is not looked up or checked here. A variable set to nothing counts
  // as not set.
  if (const char* set = std::getenv("TRAPFALL_CHROMIUM"); set && *set) return set;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  // The first directory with a match wins, as in a shell; within one directory chromium goes
  // before chromium-browser.
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path candidate = fs::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  return {};
}

// Runs a program to its end with both output streams in the log. Returns its exit code, or -1 if
// it could not be started or was ended by a signal.
int RunLogged(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which outlive the call. The array must end in a
  // null pointer.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to follow the opening above: stream 2 becomes a copy of stream 1, which by then is the
  // log.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  // Returns an error number and not -1, so any value other than zero is a failure. The PATH is
  // searched, which lets the caller pass plain "timeout".
  const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Four levels, three seeds, two trap kinds, one game lost: every chart has something to draw.
SweepOutput Prepared() {
  SweepOutput output;
  output.run.firstLevel = 1;
  output.run.lastLevel = 4;
  output.run.seeds = {1, 2, 3};
  output.run.gameLimit = 1800;
  for (int level = 1; level <= 4; ++level)
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      GameRecord g;
      g.level = level;
      g.seed = seed;
      g.started = true;
      g.outcome = level == 3 && seed == 2 ? Outcome::NotWon : Outcome::Won;
      // Level 4 gets 200 s extra so that it stands out: seed 1 takes 190 s on level 3 but 450 s on
      // level 4.
      g.seconds = 60.0 * level + 10.0 * seed + (level == 4 ? 200 : 0);
      // The sample at 0 is always taken, so money is never empty when back() is read below. Each
      // level and seed has its own slope, which keeps the money lines apart.
      for (int t = 0; t * kMoneyStep <= g.seconds; ++t) g.money.push_back(50 + t * (5 * level + 6 * static_cast<int>(seed)));
      g.moneyEnd = g.money.back();
      g.damage = {{"Pike", 100.0 * level}, {"Spike", 40.0 * seed}};
      g.kills = {{"Pike", 5}, {"Spike", 1}};
      g.bought = {{"Pike", 4}, {"Spike", 1}};
      g.hitsPerChibi = {3, 4, 5};
      g.chibis = 3;
      g.waves = {30.0 + seed, 25.0 + level * 5};
      output.games.push_back(g);
    }
  return output;
}

// Pixels close to a colour.
int Count(const app_test::Picture& p, int r, int g, int b) {
  int n = 0;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
    if (std::abs(p.rgb[i] - r) < 12 && std::abs(p.rgb[i + 1] - g) < 12 && std::abs(p.rgb[i + 2] - b) < 12) ++n;
  return n;
}

TEST(SimulateReport, ChromiumDrawsTheChartsOfTheReport) {
  const std::string chromium = FindChromium();
  if (chromium.empty())
    GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it; TRAPFALL_CHROMIUM names "
                    "another): the report is not drawn";
  const fs::path dir = fs::temp_directory_path() / ("trapfall-report-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ASSERT_TRUE(WriteOutputs(dir / "out", Prepared()));
  const fs::path png = dir / "report.png";
  // timeout ends a browser that hangs after 90 s. A profile of its own inside the test's directory
  // keeps the user's settings out of the picture.
  std::vector<std::string> args = {"timeout", "90", chromium, "--headless", "--disable-gpu", "--disable-quic",
                                   "--no-first-run", "--disable-background-networking", "--disable-component-update",
                                   "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + (dir / "profile").string(),
                                   "--window-size=1300,2200", "--screenshot=" + png.string()};
  // Chromium refuses to start as root with its sandbox on, which is the usual case in a container.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + (dir / "out" / "report.html").string());
  const int status = RunLogged(args, dir / "chromium.log");
  app_test::Picture picture;
  // The picture decides, not the exit code, which is only reported. A failure returns here, before
  // the clean-up, so the log it names is still there.
  ASSERT_TRUE(picture.Load(png)) << "chromium exited with " << status << "; see " << (dir / "chromium.log");
  EXPECT_EQ(picture.w, 1300);
  // Each chart in its own colour: the player's difficulty curves (and Pike's damage), the latest level's
  // money line, Spike's damage with the flagged level's dot.
  struct Ink {
    const char* what;
    int r, g, b, atLeast;
  };
  // The numbers are lower limits in pixels and not exact counts, so small changes in the drawing
  // do not break the test. A chart that is missing or in another colour falls below them.
  for (const Ink& ink : std::vector<Ink>{{"difficulty curves and Pike damage", 0x19, 0x82, 0xc4, 10000},
                                         {"the last level's money line", 0x64, 0x50, 0x0a, 200},
                                         {"level 4's slow time and Spike damage", 0xe4, 0x57, 0x2e, 1500}})
    EXPECT_GE(Count(picture, ink.r, ink.g, ink.b), ink.atLeast) << ink.what;
  fs::remove_all(dir);
}

}  // namespace
