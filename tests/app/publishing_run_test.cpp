// The publishing layer through the executables: the game against a separately started
// trapfall-backend (documents changed, the backend stopped and started again), and two runs on
// the embedded backend giving the same trace.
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
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

// Drives the game executable and a backend process, then judges a run by the files it leaves: the
// JSON-lines trace, the captured output and the data folder. The fixture gives every test a fresh
// temporary folder with its own copy of RemoteConfig.json. StartBackend learns the server's
// address from its output, Game turns that address into arguments, and Events and Contains read
// the results back. A stopped backend's address stays usable as an argument, which is how the
// tests play without a server and later bring it back on the same port.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto Read = &app_test::ReadFile;

// The trace lines of one event.
std::vector<nlohmann::json> Events(const fs::path& trace, const std::string& event) {
  std::vector<nlohmann::json> out;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    // Parsing without exceptions turns a line cut off in mid-write into a discarded value, which
    // is skipped, so a trace can be read while its writer is still running.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == event) out.push_back(j);
  }
  return out;
}

// A file that does not exist yet reads as empty text and gives false, so this can be polled before
// the game has created its trace.
bool Contains(const fs::path& file, const std::string& text) { return Read(file).find(text) != std::string::npos; }

// A child process started with its standard output in a file.
struct Child {
  pid_t pid = -1;
  Child(const std::vector<std::string>& args, const fs::path& out) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating matters on a restart: StartBackend reuses backend.out, and the stopped server's
    // line would otherwise be taken for the new one's.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn does not search PATH, so the first argument has to be a path. After a failure
    // pid is set back to -1, which Stop and Wait take as "no process".
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(); }
  // SIGTERM, then the exit status.
  int Stop() {
    // Besides meaning that nothing runs, -1 must not reach kill, where it would address every
    // process this user may signal.
    if (pid < 0) return -1;
    kill(pid, SIGTERM);
    return Wait();
  }
  int Wait() {
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // Once reaped, the id may be given to another process. Forgetting it makes a later Stop, such
    // as the destructor's, do nothing.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Waits (real time) until the predicate holds; false after the limit, which only guards against a
// hang, however slow the machine.
template <class F>
bool WaitFor(F f, std::chrono::milliseconds limit = 120s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (f()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One last look, since the condition may have come true during the final sleep.
  return f();
}

class PublishingRunTest : public ::testing::Test {
 protected:
  PublishingRunTest() {
    // The process id keeps test programs running side by side apart; the removal below clears what
    // an earlier process with the same id left.
    dir = fs::temp_directory_path() / ("trapfall-publishing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    fs::copy_file(fs::path(TRAPFALL_SOURCE_DIR) / "resources/backend/RemoteConfig.json",
                  dir / "content/RemoteConfig.json");
  }
  ~PublishingRunTest() override { fs::remove_all(dir); }

  // Starts trapfall-backend on `port` (0: a free one) and returns its base address.
  std::string StartBackend(int port = 0) {
    // The new Child is started before the assignment destroys the old one, so a restart on the
    // same port needs backend->Stop() first.
    backend = std::make_unique<Child>(
        std::vector<std::string>{backendPath, "--port", std::to_string(port), "--content", (dir / "content").string()},
        dir / "backend.out");
    std::string url;
    WaitFor([&] {
      std::string out = Read(dir / "backend.out");
      // The line counts only once its newline is there, or a port written halfway could be read as
      // a shorter one.
      if (out.rfind("listening on ", 0) != 0 || out.find('\n') == std::string::npos) return false;
      url = out.substr(13, out.find('\n') - 13);
      return true;
    });
    return url;
  }
  // One name sets both places: "run" gives the data folder dir/run and the trace dir/run.jsonl.
  // Tests append their own end condition, such as --levels or --seconds.
  std::vector<std::string> Game(const std::string& name, const std::string& backendUrl) {
    return {game, "--bot", "--headless", "--backend", backendUrl, "--http-timeout", "10", "--data-dir",
            (dir / name).string(), "--trace", (dir / (name + ".jsonl")).string()};
  }

  fs::path dir;
  const std::string game = app_test::GamePath();
  const std::string backendPath = std::string(TRAPFALL_BINARY_DIR) + "/app/trapfall-backend";
  std::unique_ptr<Child> backend;
};

TEST_F(PublishingRunTest, AgainstASeparateBackendTheRunStoresItsValuesAndSendsLevelEvents) {
  std::string url = StartBackend();
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << Read(dir / "backend.out");
  // The publishing team changes a value.
  std::string doc = Read(dir / "content/RemoteConfig.json");
  // The lengths 25 and 26 cover the whole old texts. If the shipped document no longer holds one,
  // find gives npos and replace throws, so the test cannot go on with an unchanged value.
  doc.replace(doc.find("\"interstitial_time\": \"75\""), 25, "\"interstitial_time\": \"42\"");
  doc.replace(doc.find("\"app_open_token\": \"k3w9rp\""), 26, "\"app_open_token\": \"t0k3n5\"");
  // The temporary stream closes at the end of the statement, so the text is written before the
  // game starts. The server is already listening; the new values arrive only if it reads the
  // document after that.
  std::ofstream(dir / "content/RemoteConfig.json") << doc;

  std::vector<std::string> args = Game("run", url);
  args.insert(args.end(), {"--levels", "1"});
  ASSERT_EQ(app_test::RunProgram(args, dir / "run.out"), 0) << Read(dir / "run.out");
  auto scenes = Events(dir / "run.jsonl", "scene_loaded");
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["scene"], "Startup");
  EXPECT_EQ(scenes[1]["scene"], "Main");
  auto config = Events(dir / "run.jsonl", "remote_config");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0]["source"], "fetched");
  EXPECT_TRUE(Contains(dir / "run/REMOTE_CONFIG_DATA", "\"value\": \"42\""));
  for (const char* service : {"level", "event", "attribution", "game"}) {
    fs::path file = dir / "run/analytics" / (std::string(service) + ".jsonl");
    EXPECT_TRUE(Contains(file, "\"level_started\"")) << service;
    EXPECT_TRUE(Contains(file, "\"level_completed\"")) << service;
    // The app-open event of the game scene's first frame, with the fetched token.
    EXPECT_TRUE(Contains(file, std::string(service) == "attribution" ? "\"t0k3n5\"" : "\"app_open\"")) << service;
  }
}

TEST_F(PublishingRunTest, WithTheBackendStoppedANewRunHoldsOnTheStartupPanel) {
  std::string url = StartBackend();
  // The address is well formed, but nothing listens there any more.
  backend->Stop();
  std::vector<std::string> args = Game("offline", url);
  // A run held on the startup panel wins no level, so it is ended by time instead of by --levels.
  args.insert(args.end(), {"--seconds", "8"});
  ASSERT_EQ(app_test::RunProgram(args, dir / "offline.out"), 0) << Read(dir / "offline.out");
  auto scenes = Events(dir / "offline.jsonl", "scene_loaded");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["scene"], "Startup");
  auto network = Events(dir / "offline.jsonl", "network");
  ASSERT_GE(network.size(), 3u) << "the first probe and the player's retries";
  for (const auto& n : network) EXPECT_EQ(n["online"], false);
  EXPECT_FALSE(Events(dir / "offline.jsonl", "toast").empty());
  EXPECT_FALSE(fs::exists(dir / "offline/REMOTE_CONFIG_DATA"));
}

TEST_F(PublishingRunTest, ABackendStoppedDuringPlayPausesTheGameUntilARetryFindsItBack) {
  std::string url = StartBackend();
  // The last colon is the one before the port. The number is kept because the running game knows
  // only this address, and the restarted server must answer there.
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  std::vector<std::string> args = Game("cut", url);
  args.insert(args.end(), {"--levels", "1"});
  // RunProgram would block until the game ends; here the backend is stopped and restarted while it
  // plays.
  Child run(args, dir / "cut.out");
  const fs::path trace = dir / "cut.jsonl";
  // Waiting for the level puts the cut in the middle of play, not in the startup scene.
  ASSERT_TRUE(WaitFor([&] { return Contains(trace, "\"level_started\""); }));
  backend->Stop();
  ASSERT_TRUE(WaitFor([&] { return Contains(trace, "\"online\":false"); }));
  // The game stands still under the panel: no level is won while the backend is away.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(Contains(dir / "cut.out", "won"));
  StartBackend(port);
  // The run ends by itself after one level, so status 0 also shows that play went on after the
  // pause.
  EXPECT_EQ(run.Wait(), 0) << Read(dir / "cut.out");
  EXPECT_TRUE(Contains(dir / "cut.out", "level 1 won"));
  auto network = Events(trace, "network");
  bool wentOff = false, cameBack = false;
  // An online entry counts only after an offline one: true, false, true sets both flags, while
  // true, false leaves cameBack unset.
  for (const auto& n : network) {
    if (n["online"] == false) wentOff = true;
    else if (wentOff) cameBack = true;
  }
  EXPECT_TRUE(wentOff && cameBack);
}

TEST_F(PublishingRunTest, TwoRunsWithTheSameSeedOnTheEmbeddedBackendGiveTheSameTrace) {
  for (const char* name : {"a", "b"}) {
    std::vector<std::string> args = {game, "--bot", "--headless", "--levels", "1", "--seed", "7", "--data-dir",
                                     (dir / name).string(), "--trace", (dir / (std::string(name) + ".jsonl")).string()};
    ASSERT_EQ(app_test::RunProgram(args, dir / (std::string(name) + ".out")), 0);
  }
  const std::string a = Read(dir / "a.jsonl");
  // Two missing traces would also compare equal, so the first must have content.
  EXPECT_FALSE(a.empty());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both whole traces.
  EXPECT_TRUE(a == Read(dir / "b.jsonl"));
  auto config = Events(dir / "a.jsonl", "remote_config");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0]["source"], "fetched");
  EXPECT_FALSE(Events(dir / "a.jsonl", "analytics").empty());
}

}  // namespace
