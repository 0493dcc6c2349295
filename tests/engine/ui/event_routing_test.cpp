/*
 * Plays taps, drags and mouse input into a UiScene and checks which element ends up with them.
 * Gestures are written into the scene's input script for coming frames and take effect as the
 * world is stepped. Results are read in three ways: the clicks the scene notes, the events a
 * Journal component writes down, and direct questions to the event system such as Raycast. The
 * rules of covering run through the cases: what is drawn later lies on top, and a raycast target
 * that does not react still blocks what is below it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/pointer_events.h"
#include "ui_scene.h"

using namespace engine;
using engine::testing::UiScene;

namespace {

// Notes every pointer event it receives.
class Journal : public Component,
                public IPointerDownHandler,
                public IPointerUpHandler,
                public IPointerClickHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler {
 public:
  explicit Journal(std::vector<std::string>& out) : out_(out) {}
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData&) override { Note("begin"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }

 private:
  // Entries read like "pad:down", so one comparison checks both the order of events and the object
  // that got them.
  void Note(const char* what) { out_.push_back(name() + ":" + what); }
  std::vector<std::string>& out_;
};

struct RoutingCase {
  const char* name;
  std::function<void(UiScene&)> act;
  std::vector<std::string> clicked;
};

// Two buttons A (drawn first) and B overlapping on x 400..500; what each gesture clicks.
TEST(EventRouting, WhoGetsTheClick) {
  // A covers x 200..500 and B x 400..600, both y 300..400. So (300, 350) is on A alone, (450, 350)
  // is on both and (560, 350) is on B alone.
  const RoutingCase cases[] = {
      {"tap on A alone", [](UiScene& s) { s.Tap({300, 350}); }, {"A"}},
      {"overlap: the later sibling is on top", [](UiScene& s) { s.Tap({450, 350}); }, {"B"}},
      {"tap beside both", [](UiScene& s) { s.Tap({50, 50}); }, {}},
      {"release off the control", [](UiScene& s) {
         // The press is on A and the release on bare screen, so no click comes: press and release
         // have to meet on the same control.
         s.script().PressNow({300, 350});
         s.script().Release(s.script().nextFrame() + 2, {900, 1500});
         s.Play();
       }, {}},
      {"down on A, up on B", [](UiScene& s) {
         s.script().PressNow({300, 350});
         s.script().Release(s.script().nextFrame() + 2, {550, 350});
         s.Play();
       }, {}},
      {"move away and back before release", [](UiScene& s) {
         // The finger leaves A for a frame and is back before it lifts. What counts is where it is
         // let go, so A still clicks.
         auto& sc = s.script();
         int64_t f = sc.nextFrame();
         sc.Press(f, {300, 350});
         sc.MoveTo(f + 1, {900, 900});
         sc.MoveTo(f + 2, {310, 340});
         sc.Release(f + 3, {310, 340});
         s.Play();
       }, {"A"}},
      {"transparent image over A lets the tap through", [](UiScene& s) {
         auto& canvas = *s.world.Find("Canvas")->GetComponent<Canvas>();
         s.MakeImage("glass", canvas, {200, 250, 200, 200}, false);
         s.Tap({300, 350});
       }, {"A"}},
      {"raycast-target image over A blocks it", [](UiScene& s) {
         auto& canvas = *s.world.Find("Canvas")->GetComponent<Canvas>();
         s.MakeImage("panel", canvas, {200, 250, 200, 200});
         s.Tap({300, 350});
       }, {}},
      {"a label inside B hands the tap to B", [](UiScene& s) {
         // The label covers x 410..460, y 310..360 on screen, and the tap at (420, 320) meets it
         // first. It does not handle clicks itself, so the click goes up to its parent B.
         s.MakeImage("label", *s.world.Find("B")->GetComponent<Button>(), {10, 10, 50, 50});
         s.Tap({420, 320});
       }, {"B"}},
      {"B not interactable: nothing, A stays covered", [](UiScene& s) {
         // B's image remains a raycast target, so B swallows the tap. The next case switches the
         // whole object off instead, and that uncovers A.
         s.world.Find("B")->GetComponent<Button>()->SetInteractable(false);
         s.Tap({450, 350});
       }, {}},
      {"B inactive: A below gets it", [](UiScene& s) {
         s.world.Find("B")->SetActive(false);
         s.Tap({450, 350});
       }, {"A"}},
      {"B's button disabled: its image still covers A", [](UiScene& s) {
         s.world.Find("B")->GetComponent<Button>()->SetEnabled(false);
         s.Tap({450, 350});
       }, {}},
      {"canvas disabled", [](UiScene& s) {
         s.world.Find("Canvas")->GetComponent<Canvas>()->SetEnabled(false);
         s.Tap({300, 350});
       }, {}},
      {"canvas inactive", [](UiScene& s) {
         s.world.Find("Canvas")->SetActive(false);
         s.Tap({300, 350});
       }, {}},
      {"higher sorting order wins though created first", [](UiScene& s) {
         // Sorting order is compared first. Creation order decides between equals, as the next
         // case shows with two canvases of the same order.
         Canvas& front = s.MakeCanvas("front", 5);
         Canvas& back = s.MakeCanvas("back", 1);
         s.MakeButton("F", front, {0, 1000, 300, 300});
         s.MakeButton("K", back, {0, 1000, 300, 300});
         s.Tap({150, 1150});
       }, {"F"}},
      {"equal sorting order: the later canvas is on top", [](UiScene& s) {
         Canvas& first = s.MakeCanvas("first");
         Canvas& second = s.MakeCanvas("second");
         s.MakeButton("F", first, {0, 1000, 300, 300});
         s.MakeButton("S", second, {0, 1000, 300, 300});
         s.Tap({150, 1150});
       }, {"S"}},
      {"group that does not block lets the tap through", [](UiScene& s) {
         auto& canvas = *s.world.Find("Canvas")->GetComponent<Canvas>();
         Image& cover = s.MakeImage("cover", canvas, {0, 0, 1080, 1920});
         cover.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
         s.Tap({300, 350});
       }, {"A"}},
      {"group not interactable: A is hit but does not click", [](UiScene& s) {
         s.world.Find("Canvas")->AddComponent<CanvasGroup>().SetInteractable(false);
         s.Tap({300, 350});
       }, {}},
      {"two fingers tap two buttons at once", [](UiScene& s) {
         int64_t f = s.script().nextFrame();
         // Both taps start in the same frame and differ in the finger, the last argument. Neither
         // may disturb the other, and A's click is expected first.
         s.script().TapAt(f, {250, 350}, 1, 0);
         s.script().TapAt(f, {560, 350}, 1, 1);
         s.Play();
       }, {"A", "B"}},
  };
  for (const RoutingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh scene, since the actions switch objects off and add covers that would
    // spoil the next case.
    UiScene s;
    Canvas& canvas = s.MakeCanvas();
    s.MakeButton("A", canvas, {200, 300, 300, 100});
    s.MakeButton("B", canvas, {400, 300, 200, 100});
    s.world.Step();
    c.act(s);
    EXPECT_EQ(s.clicks, c.clicked);
  }
}

TEST(EventRouting, HandlersSeeDownUpClickInOrder) {
  UiScene s;
  std::vector<std::string> j;
  Canvas& canvas = s.MakeCanvas();
  Image& image = s.MakeImage("pad", canvas, {100, 100, 200, 200});
  image.gameObject().AddComponent<Journal>(j);
  s.world.Step();
  // The script puts the press in the coming frame and the release in the one after it, hence down
  // alone after the first Step, then up and click together after the second.
  s.script().TapNow({150, 150});
  s.world.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"pad:down"}));
  s.world.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"pad:down", "pad:up", "pad:click"}));
}

TEST(EventRouting, DragPastTheThresholdBeginsDragsAndEndsWithoutAClick) {
  UiScene s;
  std::vector<std::string> j;
  Canvas& canvas = s.MakeCanvas();
  Image& image = s.MakeImage("pad", canvas, {100, 100, 400, 400});
  image.gameObject().AddComponent<Journal>(j);
  s.world.Step();
  float threshold = s.events().pixelDragThreshold();
  EXPECT_GT(threshold, 10);  // a phone's finger travels further than a mouse
  // Three moves of one threshold each. The drag begins once, further movement arrives as drag, and
  // on release up comes before end. There is no click, since a press that has turned into a drag
  // is no longer a tap.
  s.script().DragNow({150, 150}, {150 + threshold * 3, 150}, 3);
  s.Play();
  EXPECT_EQ(j, (std::vector<std::string>{"pad:down", "pad:begin", "pad:drag", "pad:drag", "pad:up", "pad:end"}));
}

TEST(EventRouting, DragTakenByAParentCancelsTheChildsPress) {
  UiScene s;
  std::vector<std::string> j;
  Canvas& canvas = s.MakeCanvas();
  Image& list = s.MakeImage("list", canvas, {0, 0, 1080, 1000});
  list.gameObject().AddComponent<Journal>(j);
  Button& b = s.MakeButton("item", list, {100, 100, 300, 150});
  s.world.Step();
  s.script().DragNow(ScreenCenter(*b.GetComponent<RectTransform>()), {250, 600}, 5);
  s.Play();
  EXPECT_TRUE(s.clicks.empty());
  ASSERT_FALSE(j.empty());
  // No "list:down" comes first: the press went to the button, and the list steps in when the
  // movement becomes a drag. That also ends the button's pressed state.
  EXPECT_EQ(j.front(), "list:begin");
  EXPECT_EQ(j.back(), "list:end");
  EXPECT_FALSE(b.isPressed());
}

TEST(EventRouting, PointerOverInterface) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  s.MakeImage("panel", canvas, {0, 0, 500, 500});
  s.MakeImage("glass", canvas, {600, 0, 400, 400}, false);
  Canvas& off = s.MakeCanvas("off");
  s.MakeImage("hidden", off, {0, 1000, 500, 500});
  off.SetEnabled(false);
  s.world.Step();

  struct Case {
    Vec2 at;
    bool over;
  };
  const Case cases[] = {{{100, 100}, true}, {{700, 100}, false}, {{100, 1200}, false}, {{900, 900}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    // a finger held down...
    s.script().PressNow(c.at);
    s.world.Step();
    EXPECT_EQ(s.events().IsPointerOverGameObject(), c.over);
    EXPECT_EQ(s.events().IsPointerOverGameObject(0), c.over);
    s.script().ReleaseNow(c.at);
    // Lets the release go through before the mouse is tried, so that the answers below come from
    // the mouse and not from the finger.
    s.world.Step();
    // ...and the mouse hovering without a button
    InputSystem::Of(s.world)->FeedMouseMove(c.at.x, c.at.y);
    s.world.Step();
    EXPECT_EQ(s.events().IsPointerOverGameObject(), c.over);
    EXPECT_EQ(!s.events().RaycastAll(c.at).empty(), c.over);
  }
}

TEST(EventRouting, PointerOverAnswersForTheFrameItWasRouted) {
  // A play button hides itself on the press; code asking later that frame still learns the
  // touch was on the interface.
  struct HideOnDown : Component, IPointerDownHandler {
    void OnPointerDown(PointerEventData&) override { gameObject().SetActive(false); }
  };
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Image& play = s.MakeImage("play", canvas, {300, 800, 480, 200});
  play.gameObject().AddComponent<HideOnDown>();
  s.world.Step();
  s.Tap(play);
  EXPECT_FALSE(play.gameObject().activeSelf());
  // This is the middle of the hidden button, which covered x 300..780 and y 800..1000. The new
  // press is routed afresh and finds no interface there.
  s.script().PressNow({540, 900});
  s.world.Step();
  EXPECT_FALSE(s.events().IsPointerOverGameObject());
}

TEST(EventRouting, RaycastAllListsTargetsTopmostFirst) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  s.MakeImage("back", canvas, {0, 0, 500, 500});
  s.MakeImage("glass", canvas, {0, 0, 500, 500}, false);
  s.MakeImage("front", canvas, {0, 0, 300, 300});
  std::vector<std::string> names;
  // No frame has been stepped since the images were made: a raycast brings the layout up to date
  // by itself.
  for (GameObject* g : s.events().RaycastAll({100, 100})) names.push_back(g->name());
  EXPECT_EQ(names, (std::vector<std::string>{"front", "back"}));
  EXPECT_EQ(s.events().Raycast({400, 400})->name(), "back");
  EXPECT_EQ(s.events().Raycast({800, 800}), nullptr);
}

TEST(EventRouting, ScaledToNothingAndRotatedElementsAreHitWhereTheyShow) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Button& popping = s.MakeButton("popping", canvas, {0, 0, 300, 300});
  popping.transform().SetLocalScale({0, 0, 1});
  RectTransform& turned = s.MakeRect("turned", canvas, {500, 500, 400, 100});
  turned.SetPivot({0.5f, 0.5f});
  // With the pivot in the middle, (700, 550) puts the rectangle back at x 500..900, y 500..600.
  // Turned by 90 degrees about that point it covers x 650..750, y 350..750, which holds (700, 720)
  // but not (850, 550).
  turned.SetAnchoredPosition({700, 550});
  turned.transform().SetLocalEulerAngles({0, 0, 90});
  Button& b = turned.gameObject().AddComponent<Image>().gameObject().AddComponent<Button>();
  b.onClick().AddListener([&] { s.clicks.push_back("turned"); });
  s.world.Step();
  s.Tap({150, 150});  // nothing shows there
  s.Tap({700, 720});  // inside the turned bar, outside where it would be unturned
  s.Tap({850, 550});  // where it would be unturned
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"turned"}));
}

TEST(EventRouting, FailingHandlerIsLoggedAndRoutingGoesOn) {
  struct Throws : Component, IPointerDownHandler {
    // The exception must not escape the routing: its text ends up in the world's log, and the
    // button on the same object still gets its click.
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Button& b = s.MakeButton("b", canvas, {0, 0, 300, 300});
  b.gameObject().AddComponent<Throws>();
  s.world.Step();
  s.Tap(b);
  EXPECT_TRUE(s.world.log().Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"b"}));
}

}  // namespace

namespace {

// The window's mouse and OS touches reach the same button at the same point as the script.
TEST(EventRouting, MouseOsTouchAndScriptPressTheSameButton) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Button& b = s.MakeButton("play", canvas, {300, 800, 480, 200});
  s.world.Step();
  Vec2 at = ScreenCenter(*b.GetComponent<RectTransform>());
  InputSystem& input = *InputSystem::Of(s.world);
  // Press and release are both fed before a frame runs. Neither may be lost, and two frames have
  // to be enough for the click.
  input.FeedMouseButton(0, true, at.x, at.y);
  input.FeedMouseButton(0, false, at.x, at.y);
  s.world.StepFrames(2);
  input.FeedTouch(12345, TouchPhase::Began, at.x, at.y);
  s.world.Step();
  input.FeedTouch(12345, TouchPhase::Ended, at.x, at.y);
  s.world.Step();
  s.Tap(at);
  EXPECT_EQ(s.clicks, (std::vector<std::string>{"play", "play", "play"}));
}

}  // namespace
