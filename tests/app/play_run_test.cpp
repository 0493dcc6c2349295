// The built-in player through the real executable: three levels won headless from a fresh data
// folder, the same seed giving the same run frame for frame.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program with stdout sent to a file; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const fs::path& out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
    return RunProgram(args, dir / (name + ".out"));
  }
  fs::path dir;
  const std::string game = std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall";
};

TEST_F(PlayRunTest, WinsThreeLevelsFromAFreshDataFolderTheSameWayEachTime) {
  ASSERT_EQ(Play("first", {"--levels", "3", "--seed", "1"}), 0) << Read(dir / "first.out");
  const std::string out = Read(dir / "first.out");
  const std::regex line(R"(level (\d+) won in [0-9.]+ s: money -?\d+, \d+ traps?)");
  std::vector<int> levels;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) levels.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3})) << out;
  EXPECT_NE(out.find("3 levels won"), std::string::npos);

  ASSERT_EQ(Play("second", {"--levels", "3", "--seed", "1"}), 0);
  const std::string first = Read(dir / "first.jsonl"), second = Read(dir / "second.jsonl");
  EXPECT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == second) << "the same seed gives the same trace";
  // The player did what a player does: bought, placed, turned and finished the tutorial.
  for (const char* event : {"\"obstacle_spawned\"", "\"obstacle_moved\"", "\"obstacle_turned\"", "\"game_win\""})
    EXPECT_NE(first.find(event), std::string::npos) << event;
}

TEST_F(PlayRunTest, AnotherSeedPlaysADifferentRun) {
  ASSERT_EQ(Play("one", {"--levels", "1", "--seed", "1"}), 0);
  ASSERT_EQ(Play("two", {"--levels", "1", "--seed", "2"}), 0);
  EXPECT_NE(Read(dir / "one.jsonl"), Read(dir / "two.jsonl"));
}

}  // namespace
