/*
 * Feeds mouse, finger, key and scripted input to an InputSystem and checks what is visible after
 * each world step. Events fed between steps take effect in a later step, where a press shows as
 * down for one frame, then as held, and its release as up for one frame. The left button and the
 * first finger mirror each other, so several tests feed one and read the other. Positions are in a
 * screen whose far corner is 1080 by 1920.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"

using namespace engine;

namespace {

struct InputFixture : ::testing::Test {
  // Must stay the first member: the two references below are taken from it as the fixture is
  // built.
  World world;
  InputSystem& input = *InputSystem::Of(world);
  ScriptedInput& script = input.scripted();
};

// Records what game code would see in Update each frame.
class PointerProbe : public Component {
 public:
  struct Seen {
    int64_t frame;
    bool down, held, up;
    int touches;
    TouchPhase phase;
  };
  // Goes through the static Input calls during the frame, as a component would, where the tests
  // otherwise look after the step. With no touch, GetTouch(0) still returns a value, so phase
  // counts only when touches is above 0.
  void Update() override {
    Touch t = Input::GetTouch(0);
    seen.push_back({Time::frameCount(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                    Input::touchCount(), t.phase});
  }
  std::vector<Seen> seen;
};

TEST_F(InputFixture, ScriptedTapIsDownOnItsFrameAndUpOnTheNext) {
  auto& probe = world.CreateGameObject("probe").AddComponent<PointerProbe>();
  script.TapAt(3, {540, 960});
  world.StepFrames(5);
  ASSERT_EQ(probe.seen.size(), 5u);
  for (const auto& s : probe.seen) {
    SCOPED_TRACE("frame " + std::to_string(s.frame));
    EXPECT_EQ(s.down, s.frame == 3);
    EXPECT_EQ(s.held, s.frame == 3);
    EXPECT_EQ(s.up, s.frame == 4);
    EXPECT_EQ(s.touches, (s.frame == 3 || s.frame == 4) ? 1 : 0);
  }
  // The first step is frame 1, so index 2 holds frame 3 and index 3 holds frame 4. The lifted
  // touch is still listed on frame 4, with the phase Ended.
  EXPECT_EQ(probe.seen[2].phase, TouchPhase::Began);
  EXPECT_EQ(probe.seen[3].phase, TouchPhase::Ended);
  EXPECT_FALSE(script.busy());
}

TEST_F(InputFixture, NowFormsStartOnTheNextFrame) {
  world.StepFrames(10);
  // Ten frames have passed, so a tap held for 3 frames is down on 11, held through 13 and up on
  // 14, which is the last frame of the script.
  script.TapNow({100, 100}, 3);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_EQ(script.lastFrame(), 14);
  world.StepFrames(2);
  EXPECT_TRUE(input.GetMouseButton(0));
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(InputFixture, MouseDrivesTouchZero) {
  input.FeedMouseButton(0, true, 200, 300);
  world.Step();
  ASSERT_EQ(input.touchCount(), 1);
  Touch t = input.GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vec2{200, 300}));
  EXPECT_TRUE(input.GetMouseButtonDown(0));

  // Nothing was fed, yet the touch stays listed while the button is held.
  world.Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

  input.FeedMouseMove(250, 280);
  world.Step();
  t = input.GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // The delta is measured from the last frame's position: 250 - 200 = 50 and 280 - 300 = -20.
  EXPECT_EQ(t.deltaPosition, (Vec2{50, -20}));
  EXPECT_EQ(input.mousePosition(), (Vec2{250, 280}));

  input.FeedMouseButton(0, false, 250, 280);
  world.Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  // An ended touch is listed for a single frame, so that its end can be seen, and then dropped.
  world.Step();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputFixture, RightButtonDoesNotTouch) {
  input.FeedMouseButton(1, true, 10, 10);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(1));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputFixture, FingerDrivesTheLeftButtonAndPointer) {
  input.FeedTouch(77, TouchPhase::Began, 400, 500);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_EQ(input.mousePosition(), (Vec2{400, 500}));
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);  // the OS's own number is not shown
  input.FeedTouch(77, TouchPhase::Ended, 410, 505);
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  // The release carries its own point, and the pointer follows it there.
  EXPECT_EQ(input.mousePosition(), (Vec2{410, 505}));
}

// A press and release between two frames must still give one down frame and one up frame.
TEST_F(InputFixture, QuickPressAndReleaseBetweenFramesIsNotLost) {
  struct Case {
    const char* name;
    void (*feed)(InputSystem&);
    bool (*down)(const InputSystem&);
    bool (*up)(const InputSystem&);
  };
  const Case cases[] = {
      {"mouse", [](InputSystem& i) { i.FeedMouseButton(0, true, 5, 5), i.FeedMouseButton(0, false, 5, 5); },
       [](const InputSystem& i) { return i.GetMouseButtonDown(0); }, [](const InputSystem& i) { return i.GetMouseButtonUp(0); }},
      {"finger", [](InputSystem& i) { i.FeedTouch(3, TouchPhase::Began, 5, 5), i.FeedTouch(3, TouchPhase::Ended, 5, 5); },
       [](const InputSystem& i) { return i.touchCount() == 1 && i.GetTouch(0).phase == TouchPhase::Began; },
       [](const InputSystem& i) { return i.touchCount() == 1 && i.GetTouch(0).phase == TouchPhase::Ended; }},
      {"key", [](InputSystem& i) { i.FeedKey(KeyCode::Space, true), i.FeedKey(KeyCode::Space, false); },
       [](const InputSystem& i) { return i.GetKeyDown(KeyCode::Space); }, [](const InputSystem& i) { return i.GetKeyUp(KeyCode::Space); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that no button, finger or key carries over from the one
    // before.
    World w;
    InputSystem& in = *InputSystem::Of(w);
    c.feed(in);
    // Both events are waiting by now. This step may show only the press; the release is held back
    // to the next one, or down and up would fall on the same frame. The third step shows neither.
    w.Step();
    EXPECT_TRUE(c.down(in));
    EXPECT_FALSE(c.up(in));
    w.Step();
    EXPECT_FALSE(c.down(in));
    EXPECT_TRUE(c.up(in));
    w.Step();
    EXPECT_FALSE(c.up(in));
  }
}

TEST_F(InputFixture, KeysAreDownHeldAndUp) {
  input.FeedKey(KeyCode::A, true);
  world.Step();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  EXPECT_TRUE(input.anyKeyDown());
  world.Step();
  EXPECT_FALSE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  input.FeedKey(KeyCode::A, false);
  world.Step();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::A));
  EXPECT_FALSE(input.anyKey());
  // None is what unknown keys map to, so it must not read as held.
  EXPECT_FALSE(input.GetKey(KeyCode::None));
}

TEST(KeyCodes, FromTheWindowsNames) {
  // A code with this bit set numbers a key that has no character; the others are the character
  // itself, in either letter case. Codes without a match give None. The -5 row matters because a
  // negative number has this bit set too.
  constexpr int32_t kUsage = 1 << 30;
  const std::pair<int32_t, KeyCode> cases[] = {
      {'a', KeyCode::A},          {'Z', KeyCode::Z},          {'7', KeyCode::Alpha7},      {' ', KeyCode::Space},
      {'\r', KeyCode::Return},    {27, KeyCode::Escape},      {'\b', KeyCode::Backspace},  {kUsage | 0x4F, KeyCode::RightArrow},
      {kUsage | 0x52, KeyCode::UpArrow}, {kUsage | 0x3A, KeyCode::F1}, {kUsage | 0x45, KeyCode::F12},
      {kUsage | 0xE1, KeyCode::LeftShift}, {'#', KeyCode::None}, {kUsage | 0x99, KeyCode::None}, {-5, KeyCode::None}};
  for (auto [os, key] : cases) EXPECT_EQ(KeyCodeFromOs(os), key) << os << " -> " << KeyName(key);
}

TEST_F(InputFixture, TouchesOffTheScreenAreIgnoredOrClamped) {
  // Comparisons with NaN are false, so a check that only rejects values below 0 or above the edge
  // would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  input.FeedTouch(1, TouchPhase::Began, -20, 500);     // off the left edge: never touches
  input.FeedTouch(1, TouchPhase::Moved, 30, 500);      // ... so its moves mean nothing
  input.FeedTouch(2, TouchPhase::Began, nan, 10);      // not a point
  input.FeedTouch(3, TouchPhase::Began, 1080, 1920);   // the far corner is still on screen
  world.Step();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).position, (Vec2{1080, 1920}));
  // A touch that began on the screen is kept when it leaves, with each axis clamped on its own:
  // 5000 becomes 1080 and -40 becomes 0.
  input.FeedTouch(3, TouchPhase::Moved, 5000, -40);
  world.Step();
  EXPECT_EQ(input.GetTouch(0).position, (Vec2{1080, 0}));
  // An index outside the list gives a placeholder with finger -1 and phase Canceled.
  EXPECT_EQ(input.GetTouch(5).fingerId, -1);
  EXPECT_EQ(input.GetTouch(-1).phase, TouchPhase::Canceled);
  input.FeedMouseButton(7, true, 0, 0);  // no such button
  input.FeedMouseMove(nan, nan);
  world.Step();
  EXPECT_FALSE(input.GetMouseButton(7));
  // The pointer still stands where the finger left it, since the NaN move was dropped.
  EXPECT_EQ(input.mousePosition(), (Vec2{1080, 0}));
}

TEST_F(InputFixture, ScriptedTouchOffTheScreenIsIgnoredWithAWarning) {
  script.TapAt(1, {-1, 10});
  // Two steps cover both the press and the release of the tap, so neither may leave a touch.
  world.StepFrames(2);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "off the screen"));
}

TEST_F(InputFixture, SeveralFingersKeepTheirNumbers) {
  script.Press(1, {100, 100}, 0);
  script.Press(1, {900, 100}, 1);
  script.Release(2, {100, 100}, 0);
  script.Press(4, {500, 500}, 2);  // takes the lowest free number again
  world.Step();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  world.Step();
  // FindTouch looks up by finger number, GetTouch by place in the list. Finger 0 drives the left
  // button, so its lift gives the button's up although finger 1 is still down.
  EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Stationary);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  world.StepFrames(2);
  ASSERT_EQ(input.touchCount(), 2);
  // Finger 0 left the list after frame 2 and finger 1 moved up to the front. The press on frame 4
  // is added at the end but takes number 0 again, so place and number no longer agree.
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  EXPECT_EQ(input.GetTouch(1).fingerId, 0);
  EXPECT_EQ(input.GetTouch(1).position, (Vec2{500, 500}));
}

TEST_F(InputFixture, DragMovesInAStraightLineThenLifts) {
  script.Drag(1, {100, 100}, {500, 300}, 4);
  std::vector<Touch> seen;
  // The press is on frame 1, the four moves on 2 to 5 and the lift on 6; the seventh step finds no
  // touch, which leaves 6 entries.
  for (int i = 0; i < 7; ++i) {
    world.Step();
    if (input.touchCount() > 0) seen.push_back(input.GetTouch(0));
  }
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].phase, TouchPhase::Began);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(seen[static_cast<size_t>(i)].phase, TouchPhase::Moved);
    // The way is split evenly: (500 - 100) / 4 = 100 across and (300 - 100) / 4 = 50 along y.
    EXPECT_EQ(seen[static_cast<size_t>(i)].deltaPosition, (Vec2{100, 50}));
  }
  EXPECT_EQ(seen[4].position, (Vec2{500, 300}));
  EXPECT_EQ(seen[5].phase, TouchPhase::Ended);
  EXPECT_EQ(seen[5].startPosition, (Vec2{100, 100}));
}

TEST_F(InputFixture, LateScriptIsPlayedOnTheNextFrame) {
  world.StepFrames(5);
  // Frame 2 is already past, so the press is played on frame 6 with a warning instead of being
  // lost.
  script.Press(2, {10, 10});
  world.Step();
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "comes late"));
}

TEST_F(InputFixture, FocusLossLiftsEverything) {
  script.Press(1, {10, 10});
  input.FeedKey(KeyCode::W, true);
  input.FeedMouseButton(1, true, 10, 10);
  world.Step();
  world.SetApplicationFocus(false);
  world.Step();
  // Canceled and not Ended, so that game code can tell a lost touch from a real lift. Buttons and
  // keys have no such phase and simply report up.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_TRUE(input.GetMouseButtonUp(1));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  world.Step();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputFacade, ReadsTheCurrentWorldAndIsQuietWithoutOne) {
  // The && keeps the read from happening when no world is current.
  EXPECT_FALSE(World::HasCurrent() && Input::GetMouseButton(0));
  {
    World world;
    Input::FeedKey(KeyCode::Escape, true);
    Input::Scripted().TapNow({1, 1});
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::mousePosition().z, 0);
  }
  // The world above is gone by now. The checks run only if no other world is current, since they
  // expect the answers given without one.
  if (!World::HasCurrent()) {
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Input::FeedMouseMove(1, 1);  // dropped
  }
}

}  // namespace
