#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/world.h"
#include "engine/window/window.h"

using namespace engine;

TEST(Window, PointsMapOntoTheDeviceScreenThroughTheBars) {
  const ScreenProfile phone = ScreenProfile::Phone();  // 1080 x 1920
  struct Case {
    Vec2 window, point, expected;
  };
  const Case cases[] = {
      {{540, 960}, {0, 0}, {0, 1920}},          // top-left corner of a half-size window
      {{540, 960}, {540, 960}, {1080, 0}},      // bottom-right
      {{540, 960}, {270, 480}, {540, 960}},     // middle
      {{1080, 960}, {270, 480}, {0, 960}},      // a wide window: bars left and right, 270 each
      {{1080, 960}, {100, 480}, {-340, 960}},   // on the left bar: off the screen
      {{540, 1160}, {0, 100}, {0, 1920}},       // a tall window: bars of 100 above and below
  };
  for (const Case& c : cases) {
    Vec2 got = Window::WindowToScreen(phone, c.window, c.point);
    EXPECT_NEAR(got.x, c.expected.x, 0.01f) << c.window.x << "x" << c.window.y << " at " << c.point.x << "," << c.point.y;
    EXPECT_NEAR(got.y, c.expected.y, 0.01f) << c.window.x << "x" << c.window.y << " at " << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(Window::Fit(phone, {1080, 960}), (Rect{270, 0, 540, 960}));
}

TEST(Window, WithoutADisplayItStaysClosedWithOneLine) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER"))
    GTEST_SKIP() << "a display is named";
  World world;
  Window window;
  EXPECT_FALSE(window.Open(world.screen(), {}));
  EXPECT_FALSE(window.isOpen());
  EXPECT_EQ(world.log().Captured().size(), 1u);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "running headless"));
}
