// End to end through the executables: the interstitial clock and the coffee break follow the remote
// values a backend serves, and their analytics reach the files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

// Tallies read from the trace of one run; both stay 0 when the trace is missing or empty.
struct AdsSeen {
  int breaksPaid = 0;
  int interstitialsShown = 0;
};

// Serves a copy of the backend with `remoteValues` set, plays one level against it with a fixed
// seed, then counts trace lines. As it returns a value it can't use ASSERT_*, so a failed start or
// run is recorded and the counts still come back.
AdsSeen PlayOneLevel(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& remoteValues) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  app_test::CopyBackend(dir / "backend", remoteValues);
  app_test::Backend backend(dir / "backend", dir / "backend.txt");
  EXPECT_FALSE(backend.url().empty()) << app_test::ReadFile(dir / "backend.txt");
  const int rc = app_test::RunProgram({app_test::GamePath(), "--headless", "--bot", "--levels", "1", "--seed", "4",
                                       "--backend", backend.url(), "--data-dir", (dir / "data").string(), "--trace",
                                       (dir / "trace.jsonl").string()},
                                      dir / "stdout.txt");
  EXPECT_EQ(rc, 0) << app_test::ReadFile(dir / "stdout.txt");
  AdsSeen seen;
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);) {
    // With exceptions off, a broken line, such as one cut short, gives a discarded value and is
    // skipped.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string event = j.value("event", "");
    // Each comparison adds 0 or 1; a line without a phase reads as "" and adds nothing.
    seen.breaksPaid += event == "coffee_break" && j.value("phase", "") == "paid";
    seen.interstitialsShown += event == "ad" && j.value("format", "") == "interstitial" && j.value("phase", "") == "shown";
  }
  return seen;
}

TEST(AdsRemoteRun, AShortClockFromTheBackendBringsCoffeeBreaksAndTheirAnalytics) {
  const fs::path dir = fs::temp_directory_path() / ("trapfall-ads-remote-on-" + std::to_string(::getpid()));
  const AdsSeen seen = PlayOneLevel(dir, {{"interstitial_time", "20"}});
  // Without this, the equality below would also hold for a run with no breaks, 0 == 0.
  EXPECT_GE(seen.breaksPaid, 1);
  EXPECT_EQ(seen.interstitialsShown, seen.breaksPaid) << "each paid break follows its interstitial";
  const std::string events = app_test::ReadFile(dir / "data/analytics/event.jsonl");
  EXPECT_NE(events.find("inter_callback"), std::string::npos) << events;
  fs::remove_all(dir);
}

TEST(AdsRemoteRun, InterstitialsSwitchedOffRemotelyMeanNoCoffeeBreakAndNoInterstitial) {
  const fs::path dir = fs::temp_directory_path() / ("trapfall-ads-remote-off-" + std::to_string(::getpid()));
  // The clock stays at the 20 that brings breaks in the test above, so the zeros come from the
  // switch and not from a long wait.
  const AdsSeen seen = PlayOneLevel(dir, {{"interstitial_active", "false"}, {"interstitial_time", "20"}});
  EXPECT_EQ(seen.breaksPaid, 0);
  EXPECT_EQ(seen.interstitialsShown, 0);
  fs::remove_all(dir);
}

}  // namespace
