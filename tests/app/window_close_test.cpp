// The window taken away under the running game, as a window manager or a killed display does it:
// the game quits as a normal close does, with status 0 and its progress kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

class WindowCloseTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowCloseTest, GameQuitsWithStatusZeroAndKeepsItsProgress) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  const std::string how = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("trapfall-close-" + how + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string game = app_test::GamePath();
  // The built-in player presses Play and buys the tutorial's trap (the save file records it), then
  // the window goes.
  const std::string script = "\"$0\" --bot --seed 1 --seconds 60 --data-dir \"$1\" & pid=$!; "
                             "for i in $(seq 100); do xdotool search --name Trapfall >/dev/null && break; sleep 0.1; done; "
                             "for i in $(seq 200); do grep -qs gridId \"$1/GameData.json\" && break; sleep 0.1; done; sleep 0.5; "
                             "xdotool search --name Trapfall " + how + "; wait $pid; echo $? > \"$1/status\"";
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ASSERT_EQ(app_test::RunProgram({xvfb, "-a", "-s", "-screen 0 1200x2000x24", "/bin/sh", "-c", script, game,
                                  (dir / "data").string()}),
            0);
  std::ifstream status(dir / "data" / "status");
  int rc = -1;
  status >> rc;
  if (rc != 0 && !fs::exists(dir / "data" / "prefs.sqlite")) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(app_test::RunProgram({game, "prefs", "--data-dir", (dir / "data").string()}, dir / "prefs.json"), 0);
  std::ifstream in(dir / "prefs.json");
  const nlohmann::json prefs = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  EXPECT_GE(prefs.value("current_tutorial_index", 0), 1) << "the tutorial's purchase is kept";
  EXPECT_NE(app_test::ReadFile(dir / "data" / "GameData.json").find("gridId"), std::string::npos)
      << "and the trap it placed";
  fs::remove_all(dir);
}

// windowclose destroys the window; windowkill cuts the game's connection to the display.
INSTANTIATE_TEST_SUITE_P(Ways, WindowCloseTest, ::testing::Values("windowclose", "windowkill"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
