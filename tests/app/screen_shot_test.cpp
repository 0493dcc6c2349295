// The Main screen as a person sees it: the built-in player plays a few seconds in a real window
// under Xvfb and the pictures are read back on the phone and the tablet profiles. Skipped where
// xvfb-run or a GL context is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

// Pixels in the box (fractions of the width, and of the height from the top) that pass the test.
struct Picture : app_test::Picture {
  int Count(double x0, double y0, double x1, double y1, const std::function<bool(const unsigned char*)>& test) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); y += 2)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); x += 2)
        n += test(&rgb[static_cast<size_t>((y * w + x) * 3)]);
    return n;
  }
};

// Money gold (#FFC83D), the trap cards' light faces, the price strips' navy (greyed when the player
// cannot pay: then gold and navy come out faded), the chibis' green and the traps' blues.
bool Gold(const unsigned char* p) { return p[0] > 220 && p[1] > 170 && p[1] < 225 && p[2] < 110; }
bool Goldish(const unsigned char* p) { return p[0] > 120 && p[0] > p[2] + 60 && p[1] > p[2] + 20 && p[0] >= p[1]; }
bool Light(const unsigned char* p) { return p[0] > 215 && p[1] > 215 && p[2] > 200; }
bool Strip(const unsigned char* p) {
  return p[0] < 160 && p[2] >= p[0] && p[2] - p[0] < 70 && std::abs(p[0] - p[1]) < 25;
}
bool ChibiGreen(const unsigned char* p) { return p[1] > 120 && p[1] > p[0] + 40 && p[1] > p[2] + 20 && p[0] < 140; }
bool TrapBlue(const unsigned char* p) { return p[2] > 120 && p[2] > p[0] + 60 && p[2] > p[1] + 20; }

class ScreenShotTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScreenShotTest, MainScreenShowsButtonsMoneyFieldTrapsAndChibis) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string device = GetParam();
  fs::path dir = fs::temp_directory_path() / ("trapfall-screen-" + device + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string game = app_test::GamePath();
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  constexpr int kFrames = 1500, kEvery = 300;
  const int rc = app_test::RunProgram({xvfb, "-a", "-s", "-screen 0 1600x2400x24", game, "--bot", "--device", device,
                             "--frames", std::to_string(kFrames), "--manual-clock", "--seed", "1", "--screenshot",
                             (dir / "shots").string(), "--screenshot-every", std::to_string(kEvery), "--data-dir",
                             (dir / "data").string()});
  ASSERT_EQ(rc, 0);
  auto shot = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return dir / "shots" / name;
  };
  if (!fs::exists(shot(kFrames))) GTEST_SKIP() << "no GL window could be opened here";

  Picture last;
  ASSERT_TRUE(last.Load(shot(kFrames)));
  EXPECT_GT(last.Count(0.55, 0.0, 1.0, 0.09, Gold), 150) << "the money counter, top right";
  EXPECT_GT(last.Count(0.0, 0.80, 1.0, 1.0, Light), 5000) << "the trap buttons' cards";
  EXPECT_GT(last.Count(0.0, 0.80, 1.0, 1.0, Strip), 2000) << "their price strips";
  EXPECT_GT(last.Count(0.0, 0.80, 1.0, 1.0, Goldish), 100) << "their prices";
  EXPECT_GT(last.Count(0.2, 0.1, 0.9, 0.65, TrapBlue), 150) << "traps placed on the field";

  // Chibis falling through the field in at least one of the pictures of the run.
  int chibis = 0;
  for (int frame = kEvery * 2; frame <= kFrames; frame += kEvery) {
    Picture pic;
    if (pic.Load(shot(frame))) chibis = std::max(chibis, pic.Count(0.2, 0.1, 0.95, 0.6, ChibiGreen));
  }
  EXPECT_GT(chibis, 30) << "a chibi over the field";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenShotTest, ::testing::Values("phone", "tablet"));

}  // namespace
