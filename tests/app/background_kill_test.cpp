// The game sent to the background in a real window, then killed there, as a phone does to an app
// it needs the memory of: nothing of the money or the level is lost, and the layout is whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

TEST(BackgroundKillTest, KilledWhileMinimisedTheGameKeepsEverythingItHad) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/xprop", X_OK) != 0)
    GTEST_SKIP() << "xdotool or xprop is not installed";
  const fs::path dir = fs::temp_directory_path() / ("trapfall-away-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string game = app_test::GamePath();
  // The built-in player plays a while; then the window is marked hidden, as a window manager
  // minimising it does, and the game is killed as soon as its trace says it went away.
  const std::string script =
      "\"$0\" --bot --seed 3 --seconds 120 --data-dir \"$1/data\" --trace \"$1/trace.jsonl\" & pid=$!; "
      "for i in $(seq 100); do xdotool search --name Trapfall >/dev/null && break; sleep 0.1; done; "
      "for i in $(seq 300); do grep -qs gridId \"$1/data/GameData.json\" && break; sleep 0.1; done; sleep 2; "
      "w=$(xdotool search --name Trapfall | head -n 1); "
      "xprop -id \"$w\" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN; "
      "for i in $(seq 200); do grep -qs '\"event\":\"background\"' \"$1/trace.jsonl\" && break; sleep 0.05; done; "
      "kill -9 $pid; wait $pid; echo $? > \"$1/status\"";
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  ASSERT_EQ(app_test::RunProgram({xvfb, "-a", "-s", "-screen 0 1200x2000x24", "/bin/sh", "-c", script, game,
                                  dir.string()}),
            0);
  const std::string trace = app_test::ReadFile(dir / "trace.jsonl");
  if (trace.find("\"event\":\"background\"") == std::string::npos) {
    if (!fs::exists(dir / "data" / "GameData.json")) GTEST_SKIP() << "no window could be opened here";
    FAIL() << "the game never went to the background";
  }
  EXPECT_EQ(app_test::ReadFile(dir / "status"), "137\n");  // killed, not ended

  // The balance the game had when it went away, and any it had after.
  std::vector<int> allowed;
  int level = 0;
  bool away = false;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_object()) continue;
    const std::string event = e.value("event", "");
    if (event == "background") away = true;
    if (event == "game_start") level = e.value("level", 0);
    if (event != "money_changed") continue;
    if (away) allowed.push_back(e.value("balance", 0));
    else allowed.assign(1, e.value("balance", 0));
  }
  ASSERT_FALSE(allowed.empty());
  ASSERT_EQ(app_test::RunProgram({game, "prefs", "--data-dir", (dir / "data").string()}, dir / "prefs.json"), 0);
  const nlohmann::json prefs = nlohmann::json::parse(app_test::ReadFile(dir / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  const int money = prefs.value("Money", -1);
  EXPECT_NE(std::find(allowed.begin(), allowed.end(), money), allowed.end())
      << "money on disk " << money << ", the game had " << allowed.front() << " when it went away";
  EXPECT_EQ(prefs.value("Level", 1), level);
  const nlohmann::json save = nlohmann::json::parse(app_test::ReadFile(dir / "data" / "GameData.json"), nullptr, false);
  ASSERT_FALSE(save.is_discarded());
  EXPECT_EQ(save.at("name").size(), 1u);  // the layout is written whole at every change
  fs::remove_all(dir);
}

}  // namespace
