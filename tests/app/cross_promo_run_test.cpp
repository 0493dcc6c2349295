// End to end through the executables: a backend whose remote configuration sets the
// cross-promotion activation level to 0 makes the card show in a headless run of the built-in
// player, which also visits the settings and the shop; their events reach the trace and the
// analytics files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

TEST(CrossPromoRun, TheCardShowsAtActivationLevelZeroAndModuleEventsAreWritten) {
  const fs::path dir = fs::temp_directory_path() / ("trapfall-cross-promo-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  app_test::CopyBackend(dir / "backend", {{"cross_promo_activation_level", "0"},
                                          {"cross_promo_cooldown", "3"},
                                          {"cross_promo_display_time", "4"}});
  app_test::Backend backend(dir / "backend", dir / "backend.txt");
  ASSERT_FALSE(backend.url().empty()) << app_test::ReadFile(dir / "backend.txt");
  const int rc = app_test::RunProgram({app_test::GamePath(), "--headless", "--bot", "--levels", "1", "--backend",
                                       backend.url(), "--data-dir", (dir / "data").string(), "--trace",
                                       (dir / "trace.jsonl").string()},
                                      dir / "stdout.txt");
  ASSERT_EQ(rc, 0) << app_test::ReadFile(dir / "stdout.txt");

  int downloaded = 0, shown = 0, settings = 0, shopOpened = 0;
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string event = j.value("event", "");
    if (event == "cross_promo") {
      downloaded += j.value("phase", "") == "downloaded";
      shown += j.value("phase", "") == "shown";
    }
    settings += event == "settings";
    shopOpened += event == "shop" && j.value("phase", "") == "opened";
  }
  EXPECT_EQ(downloaded, 1) << "the document is fetched once per launch";
  EXPECT_GE(shown, 2) << "the card comes in again and again";
  EXPECT_GE(settings, 4) << "the settings opened, a switch flipped and back, closed";
  EXPECT_GE(shopOpened, 1);
  const std::string events = app_test::ReadFile(dir / "data/analytics/event.jsonl");
  EXPECT_NE(events.find("shop_active_event"), std::string::npos);
  EXPECT_NE(events.find("shop_deactive_event"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
