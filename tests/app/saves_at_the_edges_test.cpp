// The game's own files at the edges, through the real executable: killed at random moments of
// play, a data folder it cannot use, a resources folder without levels, a disk that takes no
// writes, damaged saves said on stderr.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

const auto Read = &app_test::ReadFile;

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

class SavesAtTheEdgesTest : public ::testing::Test {
 protected:
  SavesAtTheEdgesTest() {
    dir = fs::temp_directory_path() / ("trapfall-edges-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);
  }
  ~SavesAtTheEdgesTest() override { fs::remove_all(dir); }

  // The game with these arguments; `before` runs first in the same shell (limits), `wrapper`
  // starts it (another user).
  Outcome Game(const std::vector<std::string>& args, const std::string& before = "",
           const std::vector<std::string>& wrapper = {}) {
    std::string command = before + " exec";
    for (const std::string& w : wrapper) command += " " + Quoted(w);
    command += " " + Quoted(game);
    for (const std::string& a : args) command += " " + Quoted(a);
    // With limits the output goes through a pipe, which a file-size limit does not bind, and the
    // two streams come as one.
    const std::string err = before.empty() ? Quoted((dir / "err").string()) : "&1";
    const std::string shell = "(" + command + ") 2>" + err + " | cat > " + Quoted((dir / "out").string()) +
                              "; exit ${PIPESTATUS[0]}";
    std::filesystem::remove(dir / "err");
    Outcome run;
    run.status = app_test::RunProgram({"/bin/bash", "-c", shell});
    run.out = Read(dir / "out");
    run.err = Read(dir / "err");
    return run;
  }
  nlohmann::json Prefs(const fs::path& data) {
    Outcome run = Game({"prefs", "--data-dir", data.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out, nullptr, false);
  }

  fs::path dir;
  const std::string game = app_test::GamePath();
};

TEST_F(SavesAtTheEdgesTest, ADataFolderTheGameCannotUseStopsItBeforePlayWithStatusTwo) {
  std::ofstream(dir / "a-file") << "x";
  fs::create_directories(dir / "read-only");
  fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Permissions do not bind the super-user: that case plays as an ordinary user.
  std::vector<std::string> asUser;
  if (::geteuid() == 0) asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  struct Case {
    const char* what;
    fs::path folder;
    const char* why;
    std::vector<std::string> wrapper;
  };
  const Case cases[] = {
      {"a file", dir / "a-file", "is not a folder", {}},
      {"a folder inside a file", dir / "a-file" / "saves", "cannot be created: Not a directory", {}},
      {"a read-only folder", dir / "read-only", "is not writable: Permission denied", asUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.wrapper.empty() && ::access(c.wrapper[0].c_str(), X_OK) != 0) continue;
    Outcome run = Game({"--headless", "--frames", "5", "--data-dir", c.folder.string()}, "", c.wrapper);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "trapfall: the data folder \"" + c.folder.string() + "\" " + c.why + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(fs::is_empty(dir / "read-only"));
}

TEST_F(SavesAtTheEdgesTest, AResourcesFolderWithoutLevelsStopsTheGameBeforePlay) {
  const fs::path resources = dir / "resources";
  fs::create_directories(resources / "Obstacles");
  Outcome run = Game({"--headless", "--bot", "--levels", "1", "--data-dir", (dir / "data").string()}, "",
                     {"/usr/bin/env", "TRAPFALL_RESOURCES=" + resources.string()});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.err, "trapfall: the resources folder \"" + resources.string() + "\" has no levels\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(SavesAtTheEdgesTest, LookingAtThePreferencesOfAMissingFolderPrintsNothingAndCreatesNothing) {
  Outcome run = Game({"prefs", "--data-dir", (dir / "never-played").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "{}\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(dir / "never-played"));
}

// Without --verbose the console stays quiet, except for what went wrong.
TEST_F(SavesAtTheEdgesTest, WarningsAndErrorsReachStandardErrorWithoutVerboseAndLeftoversAreSwept) {
  const fs::path data = dir / "data";
  fs::create_directories(data);
  std::ofstream(data / "GameData.json") << "{\"name\": [ {\"obstacleDatas\": 12";
  std::ofstream(data / ".tmp-1073741823-0-GameData.json") << "half a save";
  // Straight into the game scene, which reads the save.
  Outcome run = Game({"--headless", "--scene", "Main", "--frames", "5", "--data-dir", data.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("[error] DataManager: cannot read \"GameData.json\""), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[info]"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(data / "GameData.json.corrupt-1"));
  EXPECT_FALSE(fs::exists(data / ".tmp-1073741823-0-GameData.json"));
}

// A disk that takes no writes: the progress saved before is what is played, the console says it
// cannot be saved, and it stays as it was.
TEST_F(SavesAtTheEdgesTest, AFullDiskPlaysTheSavedLevelSaysSoAndChangesNothing) {
  const fs::path data = dir / "data";
  Outcome first = Game({"--headless", "--bot", "--levels", "2", "--data-dir", data.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  const nlohmann::json before = Prefs(data);
  ASSERT_EQ(before.value("Level", 0), 2);  // the second level won, not yet left
  const std::string saveBefore = Read(data / "GameData.json");

  Outcome full = Game({"--headless", "--bot", "--levels", "1", "--verbose", "--data-dir", data.string()},
                  "trap '' XFSZ; ulimit -f 0;");
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_NE(full.out.find("game_start level=2"), std::string::npos) << full.out.substr(0, 2000);
  EXPECT_NE(full.out.find("[error] prefs: cannot write to"), std::string::npos);
  EXPECT_NE(full.out.find("progress is read from it but cannot be saved"), std::string::npos);
  EXPECT_EQ(Prefs(data), before);
  EXPECT_EQ(Read(data / "GameData.json"), saveBefore);
}

// The trace of a killed run, line by line (a line cut by the kill is left out).
std::vector<nlohmann::json> TraceLines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(app_test::ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object()) lines.push_back(std::move(event));
  }
  return lines;
}

// Killed at random moments of play, over several level changes: every start finds whole files and
// plays on from them. Money waits at most half a second of the run's clock (30 frames of a headless
// run) for the disk; a level reached never does.
TEST_F(SavesAtTheEdgesTest, KilledAtRandomMomentsOfPlayTheGameAlwaysComesBackWhole) {
  const fs::path data = dir / "data";
  const fs::path trace = dir / "trace.jsonl";
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayMs(500, 5000);
  int moneyBefore = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t child = ::fork();
    if (child == 0) {
      ::execl(game.c_str(), game.c_str(), "--headless", "--bot", "--levels", "20", "--seed",
              std::to_string(round + 1).c_str(), "--data-dir", data.c_str(), "--trace", trace.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped by itself";

    const nlohmann::json prefs = Prefs(data);
    ASSERT_TRUE(prefs.is_object());
    EXPECT_GE(prefs.value("Level", 1), 1);

    // Every trace line is written before the frame's commit, so the kill came after the last one.
    // The money on disk is a balance the run had within the half second (and a frame) before it.
    const std::vector<nlohmann::json> events = TraceLines(trace);
    ASSERT_FALSE(events.empty());
    const int64_t lastFrame = events.back().value("frame", int64_t{0});
    const int64_t windowStart = lastFrame - 31;
    std::vector<int> allowed{moneyBefore};
    int startedLevel = 0;
    for (const nlohmann::json& e : events) {
      if (e.value("event", "") == "game_start") startedLevel = e.value("level", 0);
      if (e.value("event", "") != "money_changed") continue;
      if (e.value("frame", int64_t{0}) <= windowStart) allowed.assign(1, e.value("balance", 0));
      else allowed.push_back(e.value("balance", 0));
    }
    const int moneyOnDisk = prefs.value("Money", 0);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), moneyOnDisk), allowed.end())
        << "money on disk " << moneyOnDisk << ", the run's last at frame " << lastFrame << " was " << allowed.back();
    EXPECT_GE(prefs.value("Level", 1), startedLevel);
    moneyBefore = moneyOnDisk;
    if (fs::exists(data / "GameData.json")) {
      const nlohmann::json save = nlohmann::json::parse(Read(data / "GameData.json"), nullptr, false);
      ASSERT_FALSE(save.is_discarded());
      EXPECT_EQ(save.at("name").size(), 1u);
    }
    for (const auto& entry : fs::directory_iterator(data))
      EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
  }
  const int levelBefore = Prefs(data).value("Level", 1);
  Outcome last = Game({"--headless", "--bot", "--levels", "2", "--data-dir", data.string()});
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.err, "");
  EXPECT_EQ(Prefs(data).value("Level", 1), levelBefore + 1);
  EXPECT_FALSE(Prefs(data).contains("layout_clear_pending"));
  for (const auto& entry : fs::directory_iterator(data))
    EXPECT_NE(entry.path().filename().string().rfind(".tmp-", 0), 0u) << entry.path();
}

}  // namespace
