// Window events as the window library delivers them, pushed through the same route as a running
// window's: where mouse and finger presses land on the device screen, letterboxed or not.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/window/event_router.h"
#include "engine/window/window_system.h"

using namespace engine;

namespace {

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// x, y: shares of the window, as the library reports fingers.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 7, SDL_TouchID device = 3) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct WindowEventsTest : ::testing::Test {
  World world;
  InputSystem& input = *InputSystem::Of(world);
  const WindowEvents& events = WindowSystem::Of(world)->window().events();

  void Push(const SDL_Event& e, Vec2 windowSize) { RouteWindowEvent(e, world.screen(), windowSize, events, world); }
};

// The phone profile (1080 x 1920) in windows of the same, wider and taller proportions.
TEST_F(WindowEventsTest, MouseAndFingerLandOnTheSameScreenPointThroughTheBars) {
  struct Case {
    const char* what;
    Vec2 window;
    Vec2 point;  // window pixels from the top-left
    bool onScreen;
    Vec2 expected;  // device screen pixels, origin bottom-left
  };
  const Case cases[] = {
      {"same proportions, middle", {540, 960}, {270, 480}, true, {540, 960}},
      {"same proportions, near the top-left", {540, 960}, {27, 48}, true, {54, 1824}},
      {"same proportions, full size", {1080, 1920}, {100, 200}, true, {100, 1720}},
      // 1000 x 960: the screen is 540 wide, bars of 230 left and right
      {"wider, middle", {1000, 960}, {500, 480}, true, {540, 960}},
      {"wider, left edge of the screen", {1000, 960}, {230, 960}, true, {0, 0}},
      {"wider, near the right edge", {1000, 960}, {760, 0}, true, {1060, 1920}},
      {"wider, on the left bar", {1000, 960}, {100, 480}, false, {}},
      {"wider, on the right bar", {1000, 960}, {900, 480}, false, {}},
      // 540 x 1160: the screen is 960 high, bars of 100 above and below
      {"taller, middle", {540, 1160}, {270, 580}, true, {540, 960}},
      {"taller, top edge of the screen", {540, 1160}, {0, 100}, true, {0, 1920}},
      {"taller, on the top bar", {540, 1160}, {270, 50}, false, {}},
      {"taller, on the bottom bar", {540, 1160}, {270, 1120}, false, {}},
      // a phone of the tall kind showing this profile: 1080 x 2340, bars of 210
      {"tall phone, middle", {1080, 2340}, {540, 1170}, true, {540, 960}},
      {"tall phone, just below the top bar", {1080, 2340}, {540, 220}, true, {540, 1910}},
  };
  for (const Case& c : cases) {
    for (bool finger : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (finger ? ", finger" : ", mouse"));
      if (finger) Push(Finger(SDL_FINGERDOWN, c.point.x / c.window.x, c.point.y / c.window.y), c.window);
      else Push(MouseButton(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.point.x), static_cast<int>(c.point.y)), c.window);
      world.Step();
      if (c.onScreen) {
        ASSERT_EQ(input.touchCount(), 1);
        const Touch t = input.GetTouch(0);
        EXPECT_EQ(t.phase, TouchPhase::Began);
        EXPECT_NEAR(t.position.x, c.expected.x, 0.5f);
        EXPECT_NEAR(t.position.y, c.expected.y, 0.5f);
        EXPECT_NEAR(input.mousePosition().x, c.expected.x, 0.5f);
        EXPECT_NEAR(input.mousePosition().y, c.expected.y, 0.5f);
        EXPECT_TRUE(input.GetMouseButtonDown(0));
      } else if (finger) {
        // A finger that comes down on a bar touches nothing.
        EXPECT_EQ(input.touchCount(), 0);
        EXPECT_FALSE(input.GetMouseButton(0));
      }
      if (finger) Push(Finger(SDL_FINGERUP, c.point.x / c.window.x, c.point.y / c.window.y), c.window);
      else Push(MouseButton(SDL_MOUSEBUTTONUP, static_cast<int>(c.point.x), static_cast<int>(c.point.y)), c.window);
      world.StepFrames(2);
      EXPECT_EQ(input.touchCount(), 0);
    }
  }
}

TEST_F(WindowEventsTest, AFingerMovesAndLiftsThroughTheSameMapping) {
  const Vec2 wide{1000, 960};
  Push(Finger(SDL_FINGERDOWN, 0.5f, 0.5f), wide);
  world.Step();
  Push(Finger(SDL_FINGERMOTION, 0.6f, 0.25f), wide);  // (600, 240) in the window
  world.Step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_NEAR(input.GetTouch(0).position.x, (600 - 230) * 2.0f, 0.5f);
  EXPECT_NEAR(input.GetTouch(0).position.y, (960 - 240) * 2.0f, 0.5f);
  // Dragged onto the bar, the finger stays at the screen's edge.
  Push(Finger(SDL_FINGERMOTION, 0.05f, 0.25f), wide);
  world.Step();
  EXPECT_EQ(input.GetTouch(0).position.x, 0);
  Push(Finger(SDL_FINGERUP, 0.05f, 0.25f), wide);
  world.Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
}

// The library may report one press twice: as a finger and as a mouse it makes up from it (or the
// other way round). The game sees one touch and one press.
TEST_F(WindowEventsTest, PressesTheLibraryMakesUpAreDropped) {
  const Vec2 size{540, 960};
  struct Case {
    const char* what;
    SDL_Event real, madeUp;
  };
  const Case cases[] = {
      {"a finger and the mouse made from it", Finger(SDL_FINGERDOWN, 0.5f, 0.5f),
       MouseButton(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID)},
      {"the mouse and a finger made from it", MouseButton(SDL_MOUSEBUTTONDOWN, 270, 480),
       Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 0, SDL_MOUSE_TOUCHID)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int presses = 0;
    Push(c.real, size);
    Push(c.madeUp, size);
    world.Step();
    EXPECT_EQ(input.touchCount(), 1);
    presses += input.GetMouseButtonDown(0);
    world.Step();
    presses += input.GetMouseButtonDown(0);
    EXPECT_EQ(presses, 1);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.which = SDL_TOUCH_MOUSEID;
    motion.motion.x = 0;
    motion.motion.y = 0;
    Push(motion, size);  // made up too: the pointer stays where the press was
    world.Step();
    EXPECT_NEAR(input.mousePosition().x, 540, 0.5f);
    input.CancelAll();
    world.StepFrames(2);
  }
}

// The first finger drives the pointer; a second one is a touch of its own that presses nothing,
// and lifting the first lifts the pointer even while the second stays down.
TEST_F(WindowEventsTest, TheFirstFingerDrivesThePointerAndFurtherFingersAreTouchesOnly) {
  const Vec2 size{540, 960};
  Push(Finger(SDL_FINGERDOWN, 0.25f, 0.25f, 1), size);
  world.Step();
  Push(Finger(SDL_FINGERDOWN, 0.75f, 0.75f, 2), size);
  world.Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  EXPECT_FALSE(input.GetMouseButtonDown(0));
  EXPECT_NEAR(input.mousePosition().x, 270, 0.5f);
  EXPECT_NEAR(input.mousePosition().y, 1440, 0.5f);

  Push(Finger(SDL_FINGERUP, 0.25f, 0.25f, 1), size);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  world.Step();
  EXPECT_FALSE(input.GetMouseButton(0));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  // A new first finger takes the free number 0 and the pointer again.
  Push(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 3), size);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_NEAR(input.mousePosition().x, 540, 0.5f);
}

}  // namespace
