/*
 * Drives the UI event and the button, slider and scroll view with scripted pointer input and
 * checks values, tints and screen rectangles. The tests build a small scene, queue presses, moves
 * or drags on its script, then step the world so that the controls react. The scene structs lay
 * out rectangles with round sizes, so each expected value is a simple ratio of pixels. Screen y
 * grows upwards, so pushing a list up raises its y.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_event.h"
#include "ui_scene.h"

using namespace engine;
using engine::testing::UiScene;

namespace {

// A listener that throws is logged and the ones after it still run. The owner passed with b ties
// that listener to the object, so destroying the object removes it without an explicit call.
TEST(UiEvent, ListenersRunInOrderAndOwnersTakeTheirsAlong) {
  World world;
  std::vector<std::string> ran;
  UiEvent<int> e;
  GameObject& owner = world.CreateGameObject("owner");
  e.AddListener([&](int v) { ran.push_back("a" + std::to_string(v)); });
  auto b = e.AddListener(owner, [&](int v) { ran.push_back("b" + std::to_string(v)); });
  e.AddListener([&](int) { throw std::runtime_error("listener broke"); });
  // Adds to the event while it is being raised. The second raise runs the one "late" added by the
  // first and adds another, which is why the list below holds it only once.
  e.AddListener([&](int v) {
    ran.push_back("c" + std::to_string(v));
    e.AddListener([&](int) { ran.push_back("late"); });  // runs from the next raise on
  });
  e.Invoke(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1", "c1"}));
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "listener broke"));
  ran.clear();
  world.DestroyImmediate(&owner);
  e.Invoke(2);
  EXPECT_EQ(ran, (std::vector<std::string>{"a2", "c2", "late"}));
  e.RemoveListener(b);  // already gone: harmless
  e.RemoveAllListeners();
  EXPECT_EQ(e.listenerCount(), 0);
}

// The tint moves gradually, so each check waits ten frames for the fade to finish before comparing
// colours exactly. A button that is not interactable fades to its disabled colour and ignores
// taps, so the click count stays at 1.
TEST(Button, TintsWhilePressedAndGreysWhenNotInteractable) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Button& b = s.MakeButton("buy", canvas, {100, 100, 300, 150});
  Image& image = *b.GetComponent<Image>();
  s.world.Step();
  EXPECT_EQ(image.tint(), b.colors().normalColor);
  s.script().PressNow(ScreenCenter(*b.GetComponent<RectTransform>()));
  s.world.StepFrames(10);  // the fade takes 0.1 s of real time
  EXPECT_TRUE(b.isPressed());
  EXPECT_EQ(image.tint(), b.colors().pressedColor);
  s.script().ReleaseNow(ScreenCenter(*b.GetComponent<RectTransform>()));
  s.world.StepFrames(10);
  EXPECT_EQ(image.tint(), b.colors().normalColor);
  EXPECT_EQ(s.clicks.size(), 1u);
  // the fade runs in real time: frozen game time does not stop it
  s.world.time().timeScale = 0;
  b.SetInteractable(false);
  s.world.StepFrames(10);
  EXPECT_EQ(image.tint(), b.colors().disabledColor);
  s.Tap(b);
  EXPECT_EQ(s.clicks.size(), 1u);
}

// The fill and handle areas stretch over the whole bar with no margin, so the value is simply (x -
// 300) / 400. The listener captures this, so a scene has to stay where it was built and must not
// be copied.
struct SliderScene : UiScene {
  // A 400 x 60 slider at (300, 500) whose handle runs across a full-size track.
  SliderScene() {
    Canvas& canvas = MakeCanvas();
    Image& bar = MakeImage("slider", canvas, {300, 500, 400, 60});
    slider = &bar.gameObject().AddComponent<Slider>();
    RectTransform& fillArea = CreateUiObject("fill area", &bar.transform());
    fillArea.SetAnchors({0, 0}, {1, 1});
    fillArea.SetSizeDelta({0, 0});
    RectTransform& fill = CreateUiObject("fill", &fillArea.transform());
    fill.SetSizeDelta({0, 0});
    // The fill is only drawn; with raycasts off, it does not take presses meant for the slider
    // beneath it.
    fill.gameObject().AddComponent<Image>().SetRaycastTarget(false);
    RectTransform& slideArea = CreateUiObject("handle area", &bar.transform());
    slideArea.SetAnchors({0, 0}, {1, 1});
    slideArea.SetSizeDelta({0, 0});
    handle = &CreateUiObject("handle", &slideArea.transform());
    handle->SetSizeDelta({40, 80});
    handle->gameObject().AddComponent<Image>();
    slider->SetFillRect(&fill);
    slider->SetHandleRect(handle);
    slider->onValueChanged().AddListener([this](float v) { changes.push_back(v); });
    world.Step();
  }
  // These initialisers run before the constructor body although they stand below it, so they do
  // not wipe the pointers set there.
  Slider* slider = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> changes;
};

// x = 400 gives 100 / 400 = 0.25 and x = 600 gives 0.75, with a fill of 0.75 * 400 = 300 pixels.
// The change in y has no effect on a horizontal slider.
TEST(Slider, PressJumpsAndDragFollowsTheFinger) {
  SliderScene s;
  EXPECT_FLOAT_EQ(s.slider->value(), 0);
  s.script().PressNow({400, 530});  // a quarter of the way
  s.world.Step();
  EXPECT_NEAR(s.slider->value(), 0.25f, 1e-4f);
  EXPECT_NEAR(ScreenCenter(*s.handle).x, 400, 1e-2f);
  s.script().MoveToNow({600, 540});
  s.world.Step();
  EXPECT_NEAR(s.slider->value(), 0.75f, 1e-4f);
  EXPECT_NEAR(s.slider->fillRect()->ScreenRect().w, 300, 1e-2f);
  s.script().MoveToNow({2000, 540});  // past the end: clamped
  s.world.Step();
  EXPECT_FLOAT_EQ(s.slider->value(), 1);
  s.script().ReleaseNow({2000, 540});
  s.world.Step();
  // Press, move and clamped move each changed the value once. The release at the same place must
  // not raise a fourth notice.
  ASSERT_EQ(s.changes.size(), 3u);
  EXPECT_FLOAT_EQ(s.changes.back(), 1);
}

// The slider keeps the 15 pixels between finger and handle centre for the whole drag. Moving 40
// pixels then adds 40 / 400 = 0.1. Centring the handle on the finger would give 0.5375 on the
// press and 0.6375 after the move.
TEST(Slider, GrabbingTheHandleDoesNotJump) {
  SliderScene s;
  s.slider->SetValue(0.5f);
  Vec2 centre = ScreenCenter(*s.handle);
  EXPECT_NEAR(centre.x, 500, 1e-2f);
  s.script().PressNow({centre.x + 15, centre.y});  // on the handle, off its centre
  s.world.Step();
  EXPECT_FLOAT_EQ(s.slider->value(), 0.5f);
  s.script().MoveToNow({centre.x + 15 + 40, centre.y});
  s.world.Step();
  EXPECT_NEAR(s.slider->value(), 0.6f, 1e-4f);
}

TEST(Slider, RangeWholeNumbersAndNotice) {
  SliderScene s;
  s.slider->SetMaxValue(10);
  s.slider->SetWholeNumbers(true);
  // This is 0.33 of the track, or 3.3 on a range of 0 to 10, which whole numbers round to 3.
  s.script().PressNow({300 + 400 * 0.33f, 530});
  s.world.Step();
  EXPECT_FLOAT_EQ(s.slider->value(), 3);
  s.slider->SetValueWithoutNotify(7);
  EXPECT_FLOAT_EQ(s.slider->value(), 7);
  // The silent setter changed the value to 7, but the last notice heard is still the 3 from the
  // press.
  EXPECT_FLOAT_EQ(s.changes.back(), 3);
  s.slider->SetValue(42);
  EXPECT_FLOAT_EQ(s.slider->value(), 10);
  // Switched off while the pointer is still down, so neither the release at the far left nor the
  // tap that follows may move the value from 10.
  s.slider->SetInteractable(false);
  s.script().ReleaseNow({300, 530});
  s.world.Step();
  s.Tap(Vec2{310, 530});
  EXPECT_FLOAT_EQ(s.slider->value(), 10);
}

// The content is 600 pixels taller than the view, and that is the whole scroll range. Position 1
// means the top of the list and 0 the bottom.
struct ScrollScene : UiScene {
  // A 400 x 400 viewport at (100, 100) over a list 400 x 1000 tall, scrolled to its top.
  ScrollScene() {
    Canvas& canvas = MakeCanvas();
    Image& view = MakeImage("view", canvas, {100, 100, 400, 400});
    view.gameObject().AddComponent<RectMask2D>();
    scroll = &view.gameObject().AddComponent<ScrollRect>();
    content = &CreateUiObject("content", &view.transform());
    content->SetAnchors({0, 1}, {1, 1});
    // Anchors and pivot both sit on the top edge, so a change of height grows the list downwards
    // and leaves its top in place.
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 1000});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    row = &MakeButton("row", *content, {0, 800, 400, 150});
    Image& track = MakeImage("track", canvas, {520, 100, 30, 400});
    bar = &track.gameObject().AddComponent<Scrollbar>();
    bar->SetDirection(ScrollbarDirection::BottomToTop);
    RectTransform& handle = CreateUiObject("handle", &track.transform());
    handle.SetSizeDelta({0, 0});
    handle.gameObject().AddComponent<Image>();
    bar->SetHandleRect(&handle);
    scroll->SetVerticalScrollbar(bar);
    world.Step();
  }
  // Screen y of the content's upper edge: 500 when scrolled to the top, 500 + 600 = 1100 at the
  // bottom.
  float ContentTop() const { return content->ScreenRect().y + content->ScreenRect().h; }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* row = nullptr;
  Scrollbar* bar = nullptr;
};

// The bar's size is the visible share, 400 / 1000 = 0.4. After a drag of 300 the position is (1100
// - 800) / 600 = 0.5. Drags move the content one to one until it reaches a bound.
TEST(ScrollRect, DragMovesTheContentWithinItsBounds) {
  ScrollScene s;
  EXPECT_NEAR(s.ContentTop(), 500, 1e-2f);
  EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1, 1e-4f);
  EXPECT_NEAR(s.bar->size(), 0.4f, 1e-4f);
  EXPECT_NEAR(s.bar->value(), 1, 1e-4f);

  s.script().DragNow({300, 200}, {300, 500}, 6);  // push the list up by 300
  s.Play();
  EXPECT_NEAR(s.ContentTop(), 800, 1e-2f);
  EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
  EXPECT_NEAR(s.bar->value(), 0.5f, 1e-4f);

  s.script().DragNow({300, 120}, {300, 900}, 6);  // far past the end: stops at the bottom
  s.Play();
  EXPECT_NEAR(s.ContentTop(), 1100, 1e-2f);
  EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0, 1e-4f);

  // The finger counts only down to y = 0, so this drag is worth 480 pixels, not 880: 1100 - 480 =
  // 620.
  s.script().DragNow({300, 480}, {300, -400}, 6);  // the finger leaves the screen at its edge
  s.Play();
  EXPECT_NEAR(s.ContentTop(), 620, 1e-2f);
  s.script().DragNow({300, 480}, {300, 0}, 6);  // and past the top
  s.Play();
  EXPECT_NEAR(s.ContentTop(), 500, 1e-2f);
  EXPECT_TRUE(s.clicks.empty());  // drags started on the row never click it
}

// Bar and content drive each other, and the checks come without a world step, so setting either
// one has to move the other at once. Position 0.25 puts the top at 1100 - 0.25 * 600 = 950.
TEST(ScrollRect, ScrollbarAndNormalisedPositionMoveTheContent) {
  ScrollScene s;
  std::vector<Vec2> seen;
  s.scroll->onValueChanged().AddListener([&](Vec2 n) { seen.push_back(n); });
  s.bar->SetValue(0);
  EXPECT_NEAR(s.ContentTop(), 1100, 1e-2f);
  s.scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(s.ContentTop(), 950, 1e-2f);
  EXPECT_NEAR(s.bar->value(), 0.25f, 1e-4f);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back().y, 0.25f, 1e-4f);
}

// With 300 pixels of content in a view of 400 there is nothing to scroll, so the drag must leave
// the top edge at 500.
TEST(ScrollRect, ContentSmallerThanTheViewStaysPut) {
  ScrollScene s;
  s.content->SetSizeDelta({0, 300});
  s.script().DragNow({300, 200}, {300, 450}, 5);
  s.Play();
  EXPECT_NEAR(s.ContentTop(), 500, 1e-2f);
}

// The bars are brought up to date only when something they are measured from changed: each way
// the content or the view can change without going through the scroll view shows on the bar.
TEST(ScrollRect, TheBarFollowsChangesMadeAroundIt) {
  struct Case {
    const char* name;
    std::function<void(ScrollScene&)> change;
    float size, value;
  };
  // Moving up 300 of 600 gives value 0.5. Doubling the height or the scale shows 400 / 2000 = 0.2,
  // and a taller view shows 500 / 1000 = 0.5. Without content the bar keeps its last size and
  // value. The first row changes nothing and shows that the starting state is stable.
  const Case cases[] = {
      {"nothing", [](ScrollScene&) {}, 0.4f, 1},
      {"content moved", [](ScrollScene& s) { s.content->SetAnchoredPosition({0, 300}); }, 0.4f, 0.5f},
      {"content grown", [](ScrollScene& s) { s.content->SetSizeDelta({0, 2000}); }, 0.2f, 1},
      {"content scaled", [](ScrollScene& s) { s.content->transform().SetLocalScale({1, 2, 1}); }, 0.2f, 1},
      {"view resized", [](ScrollScene& s) { s.scroll->GetComponent<RectTransform>()->SetSizeDelta({400, 500}); }, 0.5f, 1},
      {"content taken away", [](ScrollScene& s) { s.scroll->SetContent(nullptr); }, 0.4f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollScene s;
    // Lets the bar settle first, so a difference seen after the next step can only come from the
    // change. That single step must be enough for the bar to catch up.
    s.world.StepFrames(2);
    c.change(s);
    s.world.Step();
    EXPECT_NEAR(s.bar->size(), c.size, 1e-4f);
    EXPECT_NEAR(s.bar->value(), c.value, 1e-4f);
  }
}

// The same button is tapped twice, once in view and once scrolled out. It still exists at its new
// position above y = 500, so only the viewport's mask keeps the second tap from reaching it, and
// the click count stays at 1.
TEST(ScrollRect, TheMaskHidesRowsScrolledOutOfView) {
  ScrollScene s;
  s.Tap(*s.row);
  EXPECT_EQ(s.clicks.size(), 1u);
  s.scroll->SetVerticalNormalizedPosition(0);  // the row is now above the viewport
  Vec2 at = ScreenCenter(*s.row->GetComponent<RectTransform>());
  EXPECT_GT(at.y, 500);
  EXPECT_FALSE(s.events().IsPointerOverGameObject());
  s.Tap(at);
  EXPECT_EQ(s.clicks.size(), 1u);
}

}  // namespace
