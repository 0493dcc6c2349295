// The start-up report through the real executable: read at the end of Main's first frame, whether
// the run boots through the start-up scene or starts in Main, and said plainly when Main never ran.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

TEST(StartupCpuRunTest, ReportsTheProcessCpuAtMainsFirstFrameOrThatMainNeverRan) {
  const fs::path dir = fs::temp_directory_path() / ("trapfall-startup-cpu-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    std::vector<std::string> args;
    bool reaches;
  };
  const Case cases[] = {
      {{"--frames", "300"}, true},                 // through the start-up scene
      {{"--scene", "Main", "--frames", "1"}, true},  // Main's first frame is the run's first
      {{"--frames", "2"}, false},                  // still in the start-up scene
      {{"--scene", "Main", "--frames", "0"}, false},
  };
  const std::regex figure(R"(trapfall: start-up took ([0-9]+\.[0-9]) ms of process CPU to the first frame of Main\n)");
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = std::to_string(n++);
    std::vector<std::string> args = {app_test::GamePath(), "--headless", "--startup-cpu", "--data-dir",
                                     (dir / name).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(app_test::RunProgram(args, dir / (name + ".out")), 0) << name;
    const std::string out = app_test::ReadFile(dir / (name + ".out"));
    std::smatch m;
    if (c.reaches) {
      ASSERT_TRUE(std::regex_search(out, m, figure)) << name << ": " << out;
      // Loading libraries and building two scenes cannot take nothing, nor a minute.
      EXPECT_GT(std::stod(m[1]), 0.5) << out;
      EXPECT_LT(std::stod(m[1]), 60000.0) << out;
    } else {
      EXPECT_FALSE(std::regex_search(out, m, figure)) << name << ": " << out;
      EXPECT_NE(out.find("trapfall: the run ended before the first frame of Main"), std::string::npos) << out;
    }
  }
  // Without the option the console keeps to its summary.
  ASSERT_EQ(app_test::RunProgram({app_test::GamePath(), "--headless", "--frames", "300", "--data-dir",
                                  (dir / "plain").string()},
                                 dir / "plain.out"),
            0);
  EXPECT_EQ(app_test::ReadFile(dir / "plain.out").find("start-up"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
