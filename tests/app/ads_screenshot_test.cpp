// The coffee break and the full-screen ad as a person sees them: a backend's short interstitial
// clock brings a break soon after the first play of the built-in player; the run is played again in
// a real window under Xvfb that opens only for the last frames before each picture (drawing on the
// software rasteriser is what costs), and the pictures of the panel and of the ad are read back, on
// the phone and on the tablet. Skipped where xvfb-run or a GL context is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"
#include "engine/platform/prefs_store.h"

namespace {

namespace fs = std::filesystem;

using app_test::Picture;

bool Near(const unsigned char* p, int r, int g, int b, int tolerance = 18) {
  return std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - b) < tolerance;
}

// The first frame of the trace line (event, phase) at or after `from`, or -1.
int FrameOf(const fs::path& trace, const std::string& event, const std::string& phase, int from = 0,
            const std::string& format = "") {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || j.value("event", "") != event || j.value("phase", "") != phase) continue;
    if (!format.empty() && j.value("format", "") != format) continue;
    if (j.value("frame", 0) >= from) return j.value("frame", 0);
  }
  return -1;
}

// A data folder of a player past the tutorial: the break comes over the plain game.
void PlayerPastTheTutorial(const fs::path& data) {
  fs::create_directories(data);
  engine::PrefsStore prefs;
  ASSERT_TRUE(prefs.Open(data / "prefs.sqlite"));
  prefs.SetInt("has_tutorial", 1);
  ASSERT_TRUE(prefs.Commit());
}

class AdsScreenShotTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AdsScreenShotTest, TheCoffeeBreakPanelThenTheAdOverTheWholeScreen) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string device = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("trapfall-ads-shots-" + device + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A short clock and a quick bar: the first break soon after the first play.
  app_test::CopyBackend(dir / "backend", {{"interstitial_time", "4"}, {"interstitial_fill_time", "0.5"}});
  app_test::Backend backend(dir / "backend", dir / "backend.txt");
  ASSERT_FALSE(backend.url().empty()) << app_test::ReadFile(dir / "backend.txt");
  // The game (after `before`: xvfb-run and its options) with its own data folder and trace.
  auto run = [&](const std::string& name, std::vector<std::string> before, const std::vector<std::string>& after) {
    PlayerPastTheTutorial(dir / name / "data");
    std::vector<std::string>& args = before;
    for (const std::string& arg : {app_test::GamePath(), std::string("--bot"), std::string("--backend"), backend.url(),
                                   std::string("--device"), device, std::string("--seed"), std::string("1"),
                                   std::string("--data-dir"), (dir / name / "data").string(), std::string("--trace"),
                                   (dir / name / "trace.jsonl").string()})
      args.push_back(arg);
    args.insert(args.end(), after.begin(), after.end());
    return app_test::RunProgram(args, dir / name / "stdout.txt");
  };

  // Where the break and its ad come, from a headless run of the same seed.
  ASSERT_EQ(run("probe", {}, {"--headless", "--frames", "1200"}), 0);
  const int started = FrameOf(dir / "probe" / "trace.jsonl", "coffee_break", "started");
  const int shown = FrameOf(dir / "probe" / "trace.jsonl", "ad", "shown", started, "interstitial");
  ASSERT_GT(started, 0) << "a coffee break came";
  ASSERT_GT(shown, started) << "with its interstitial";

  // The same run again, drawn in the window only for the last frames before `frame`; its picture.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  std::optional<bool> drawn;
  auto pictureAt = [&](const std::string& name, int frame, Picture& picture) {
    const fs::path shots = dir / name / "shots";
    ASSERT_EQ(run(name, {xvfb, "-a", "-s", "-screen 0 1600x2400x24"},
                  {"--draw-from", std::to_string(frame - 2), "--frames", std::to_string(frame + 1), "--screenshot",
                   shots.string(), "--screenshot-every", "1"}),
              0);
    EXPECT_EQ(FrameOf(dir / name / "trace.jsonl", "coffee_break", "started"), started) << "the same run";
    char file[32];
    std::snprintf(file, sizeof file, "frame_%06d.png", frame);
    drawn = fs::exists(shots / file);
    if (*drawn) {
      ASSERT_TRUE(picture.Load(shots / file));
    }
  };
  Picture panel, ad;
  // The panel popped up, its bar filling.
  pictureAt("panel", started + 30, panel);
  if (drawn && !*drawn) GTEST_SKIP() << "no GL window could be opened here";
  // The ad a moment after it came up.
  pictureAt("ad", shown + 15, ad);
  ASSERT_TRUE(drawn && *drawn);

  // Boxes that hold on both screens: the panel is drawn smaller on the tablet.
  const auto orange = [](const unsigned char* p) { return Near(p, 0xFF, 0x8A, 0x3D, 30); };
  const auto cream = [](const unsigned char* p) { return Near(p, 0xFF, 0xF8, 0xE7); };
  const auto white = [](const unsigned char* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; };
  const auto dark = [](const unsigned char* p) { return Near(p, 0x10, 0x16, 0x26); };
  EXPECT_GT(panel.Share(0.3, 0.32, 0.7, 0.35, orange), 0.7) << "the orange header band";
  EXPECT_GT(panel.Share(0.3, 0.38, 0.7, 0.48, cream), 0.6) << "the cream card under it";
  EXPECT_GT(panel.Share(0.3, 0.5, 0.7, 0.53, [](auto p) { return Near(p, 0xE0, 0xA0, 0x00, 40); }), 0.05)
      << "the announced gift";
  EXPECT_GT(panel.Share(0.45, 0.585, 0.65, 0.625, [](auto p) { return Near(p, 0x1E, 0x2A, 0x4A, 30); }), 0.3)
      << "the bar's empty part";
  EXPECT_GT(panel.Share(0.29, 0.585, 0.33, 0.625, orange), 0.2) << "the bar filling from the left";

  EXPECT_GT(ad.Share(0.0, 0.0, 0.015, 1.0, dark), 0.95) << "the ad's dark screen from top to bottom";
  EXPECT_GT(ad.Share(0.0, 0.94, 1.0, 1.0, dark), 0.95) << "over the banner too";
  EXPECT_GT(ad.Share(0.25, 0.25, 0.75, 0.7, [](auto p) { return Near(p, 0x3D, 0xA5, 0xFF); }), 0.3)
      << "the advertised game's card";
  EXPECT_GT(ad.Share(0.3, 0.83, 0.7, 0.88, white), 0.03) << "the countdown";
  EXPECT_GT(ad.Share(0.88, 0.03, 0.96, 0.08, white), 0.05) << "the close cross, top right";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Devices, AdsScreenShotTest, ::testing::Values("phone", "tablet"));

}  // namespace
