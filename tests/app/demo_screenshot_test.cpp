// Renders the ragdoll demo in a real window under Xvfb (mesa's software rasteriser) and reads the
// picture back: the floor, the fallen ragdoll and the button must be where the scene puts them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;
using app_test::Picture;

bool Greenish(const unsigned char* p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }
bool Orange(const unsigned char* p) { return p[0] > 200 && p[1] > 80 && p[1] < 170 && p[2] < 90; }
bool Pink(const unsigned char* p) { return p[0] > 150 && p[2] > 60 && p[1] + 40 < p[0] && p[1] < p[2]; }

TEST(DemoScreenshot, FloorRagdollAndButtonAreVisible) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  fs::path dir = fs::temp_directory_path() / ("trapfall-demo-shot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string game = app_test::GamePath();
  // The graphics driver unloads itself before leaks can be told apart from its own.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  int rc = app_test::RunProgram({xvfb, "-a", "-s", "-screen 0 1280x1024x24", game, "--scene", "ragdoll-demo", "--frames", "150",
                "--manual-clock", "--screenshot", (dir / "shots").string(), "--screenshot-every", "150",
                "--data-dir", (dir / "data").string()});
  ASSERT_EQ(rc, 0);
  fs::path png = dir / "shots" / "frame_000150.png";
  if (!fs::exists(png)) GTEST_SKIP() << "no GL window could be opened here";

  Picture pic;
  ASSERT_TRUE(pic.Load(png));

  // The view spans y from -0.7 to 4.3: the floor's top sits 86 % down the picture.
  EXPECT_TRUE(Greenish(pic.At(0.5, 0.91))) << "floor";
  // Inside the button, clear of its label: canvas (370, 1630) of 1080 x 1920.
  EXPECT_TRUE(Orange(pic.At(370.0 / 1080.0, 1.0 - 1630.0 / 1920.0))) << "button";
  int pink = 0;
  for (double fy = 0.70; fy < 0.86; fy += 0.004)
    for (double fx = 0.0; fx < 1.0; fx += 0.004) pink += Pink(pic.At(fx, fy));
  EXPECT_GT(pink, 100) << "the ragdoll lying on the floor";
  fs::remove_all(dir);
}

}  // namespace
