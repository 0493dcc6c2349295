// The built-in player through the real executable: three levels won headless from a fresh data
// folder, the same seed giving the same run frame for frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

const auto Read = &app_test::ReadFile;

class PlayRunTest : public ::testing::Test {
 protected:
  PlayRunTest() {
    dir = fs::temp_directory_path() / ("trapfall-bot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~PlayRunTest() override { fs::remove_all(dir); }
  int Play(const std::string& name, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {game, "--bot", "--headless", "--data-dir", (dir / name).string(), "--trace",
                                     (dir / (name + ".jsonl")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return app_test::RunProgram(args, dir / (name + ".out"));
  }
  fs::path dir;
  const std::string game = app_test::GamePath();
};

TEST_F(PlayRunTest, WinsThreeLevelsFromAFreshDataFolderTheSameWayEachTime) {
  ASSERT_EQ(Play("first", {"--levels", "3", "--seed", "1"}), 0) << Read(dir / "first.out");
  const std::string out = Read(dir / "first.out");
  const std::regex line(R"(level (\d+) won in [0-9.]+ s: money -?\d+, \d+ traps?)");
  std::vector<int> levels;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) levels.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3})) << out;
  EXPECT_NE(out.find("3 levels won"), std::string::npos);
  // A line per level won and the summary: the events stay in the trace.
  std::istringstream lines(out);
  std::vector<std::string> console;
  for (std::string l; std::getline(lines, l);) console.push_back(l);
  EXPECT_EQ(console.size(), 5u) << out;

  ASSERT_EQ(Play("second", {"--levels", "3", "--seed", "1"}), 0);
  const std::string first = Read(dir / "first.jsonl"), second = Read(dir / "second.jsonl");
  EXPECT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == second) << "the same seed gives the same trace";
  // The player did what a player does: bought, placed, turned and finished the tutorial.
  for (const char* event : {"\"obstacle_spawned\"", "\"obstacle_moved\"", "\"obstacle_turned\"", "\"game_win\""})
    EXPECT_NE(first.find(event), std::string::npos) << event;
}

TEST_F(PlayRunTest, AnotherSeedPlaysADifferentRunAndVerboseEchoesTheEvents) {
  ASSERT_EQ(Play("one", {"--levels", "1", "--seed", "1"}), 0);
  ASSERT_EQ(Play("two", {"--levels", "1", "--seed", "2", "--verbose"}), 0);
  EXPECT_NE(Read(dir / "one.jsonl"), Read(dir / "two.jsonl"));
  // Quiet by default: the level line and the summary; --verbose echoes every event.
  auto lines = [&](const char* name) {
    std::istringstream in(Read(dir / name));
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  };
  EXPECT_EQ(lines("one.out"), 3) << Read(dir / "one.out");
  EXPECT_GT(lines("two.out"), 100);
  EXPECT_NE(Read(dir / "two.out").find("] game_win"), std::string::npos);
}

}  // namespace
