// Ads through the real executable: a headless run of the built-in player, read back from its
// trace and its preferences.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

const auto Read = &app_test::ReadFile;

std::vector<nlohmann::json> Events(const fs::path& trace) {
  std::vector<nlohmann::json> events;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (auto j = nlohmann::json::parse(line, nullptr, false); !j.is_discarded()) events.push_back(std::move(j));
  return events;
}

class AdsRunTest : public ::testing::Test {
 protected:
  AdsRunTest() {
    dir = fs::temp_directory_path() / ("trapfall-ads-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~AdsRunTest() override { fs::remove_all(dir); }
  int Run(const std::vector<std::string>& args, const std::string& out) {
    return app_test::RunProgram(args, dir / out);
  }
  fs::path dir;
  const std::string game = app_test::GamePath();
};

TEST_F(AdsRunTest, FourLevelsOfPlayHaveCoffeeBreaksPacedByTheClockAndOneReviewRequest) {
  const fs::path data = dir / "data", trace = dir / "run.jsonl";
  ASSERT_EQ(Run({game, "--bot", "--headless", "--levels", "4", "--seed", "4", "--data-dir", data.string(), "--trace",
                 trace.string()},
                "run.out"),
            0)
      << Read(dir / "run.out");
  const std::vector<nlohmann::json> events = Events(trace);

  // Each break: started, its interstitial shown and closed, the gift paid, ended; in that order.
  std::vector<double> breakStarts;
  std::string phase = "idle";
  int paid = 0, reviews = 0, credited = 0;
  int balance = 0, gift = 0;
  bool interstitialShown = false, interstitialClosed = false;
  for (const auto& e : events) {
    const std::string name = e.value("event", "");
    if (name == "rate_us") ++reviews;
    if (name == "money_changed") {
      // The first coin of the gift's flight credits it all; nothing else earns while the game stands.
      if (phase == "paid" && gift > 0) {
        EXPECT_EQ(e.value("balance", 0) - balance, gift) << "the gift reaches the money";
        ++credited;
        gift = 0;
      }
      balance = e.value("balance", 0);
    }
    if (name == "ad" && e.value("format", "") == "interstitial") {
      if (e.value("phase", "") == "shown") {
        EXPECT_EQ(phase, "interstitial") << "interstitials reach the player only in a coffee break";
        interstitialShown = true;
      }
      if (e.value("phase", "") == "closed" && interstitialShown) interstitialClosed = true;
    }
    if (name != "coffee_break") continue;
    const std::string p = e.value("phase", "");
    if (p == "started") {
      EXPECT_EQ(phase, "idle");
      breakStarts.push_back(e.value("frame", 0) / 60.0);
      interstitialShown = interstitialClosed = false;
    } else if (p == "paid") {
      EXPECT_TRUE(interstitialShown && interstitialClosed) << "the gift follows the closed interstitial";
      EXPECT_EQ(e.value("amount", 0), 100);
      gift = e.value("amount", 0);
      ++paid;
    } else if (p == "ended") {
      EXPECT_EQ(phase, "paid");
    }
    phase = p == "ended" ? "idle" : p;
  }
  ASSERT_GE(breakStarts.size(), 2u) << Read(dir / "run.out");
  EXPECT_EQ(paid, static_cast<int>(breakStarts.size()));
  EXPECT_EQ(credited, paid);
  // Each break's analytics: its callback event and the revenue of its interstitial.
  auto lines = [](const fs::path& file, const std::string& part) {
    int n = 0;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
  };
  EXPECT_EQ(lines(data / "analytics/event.jsonl", "\"inter_callback\""), paid);
  EXPECT_EQ(lines(data / "analytics/attribution.jsonl", "[\"ad_format\",\"Interstitial\"]"), paid);
  EXPECT_EQ(phase, "idle") << "no break is left open";
  // Real seconds from the first play: the first break a period after it, the next ones at least a
  // period plus the break apart.
  EXPECT_GE(breakStarts[0], 75);
  for (size_t i = 1; i < breakStarts.size(); ++i) EXPECT_GE(breakStarts[i] - breakStarts[i - 1], 75 + 8);

  EXPECT_EQ(reviews, 1) << "the review flow starts once";
  ASSERT_EQ(Run({game, "prefs", "--data-dir", data.string()}, "prefs.json"), 0);
  const auto prefs = nlohmann::json::parse(Read(dir / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  EXPECT_EQ(prefs.value("rate_us_request_pref", 0), 1);
}

}  // namespace
