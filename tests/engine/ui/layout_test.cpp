/*
 * Checks where interface elements end up on screen and when that is worked out anew. The first
 * tests set canvas scales, anchors, pivots, sizes and offsets and compare the resulting rectangles
 * with figures in pixels, measured from the lower-left corner. The later ones watch UiSystem's
 * count of layout passes: a still interface adds none, elements that are moved, turned or scaled
 * are followed without one, and a noted layout change brings a whole pass. Raycast and
 * RefreshLayout bring the layout up to date on request, so a test can change an element and ask at
 * once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/ui_system.h"
#include "ui_scene.h"

using namespace engine;
using engine::testing::UiScene;

namespace {

// Compares the four figures within a hundredth of a pixel unless told otherwise. Failures are
// reported from in here, so table tests need SCOPED_TRACE to name their case.
void ExpectRect(Rect actual, Rect expected, float eps = 1e-2f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.w, expected.w, eps);
  EXPECT_NEAR(actual.h, expected.h, eps);
}

TEST(CanvasScale, FitsTheReferenceResolutionToTheDevice) {
  struct Case {
    const char* device;
    CanvasMatchMode mode;
    float match;
    float scale;
  };
  using M = CanvasMatchMode;
  // The reference is 1080 x 1920. The tablet, 1536 x 2048, gives about 1.422 by width and 1.067 by
  // height; the tall phone, 1080 x 2340, gives 1 by width and about 1.219 by height.
  const float tabletByWidth = 1536.0f / 1080, tabletByHeight = 2048.0f / 1920, tallByHeight = 2340.0f / 1920;
  // Expand takes the smaller of the two ratios, so the whole reference area fits; Shrink takes the
  // larger. Match goes from width at 0 to height at 1, and 0.5 gives the geometric mean, about
  // 1.232 on the tablet. On 720 x 1280 both ratios are 2/3, so their mean is 2/3 too.
  const Case cases[] = {
      {"phone", M::Expand, 0, 1},
      {"tall", M::Expand, 0, 1},                         // the whole width, more height
      {"tablet", M::Expand, 0, tabletByHeight},          // the whole height, more width
      {"tablet", M::Shrink, 0, tabletByWidth},
      {"phone", M::MatchWidthOrHeight, 1, 1},
      {"tall", M::MatchWidthOrHeight, 1, tallByHeight},
      {"tablet", M::MatchWidthOrHeight, 0, tabletByWidth},
      {"tablet", M::MatchWidthOrHeight, 1, tabletByHeight},
      {"tablet", M::MatchWidthOrHeight, 0.5f, std::sqrt(tabletByWidth * tabletByHeight)},
      {"720x1280@320", M::MatchWidthOrHeight, 0.5f, 720.0f / 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " mode " + std::to_string(static_cast<int>(c.mode)) + " match " + std::to_string(c.match));
    UiScene s(*ScreenProfile::Parse(c.device));
    Canvas& canvas = s.MakeCanvas();
    if (c.mode == M::MatchWidthOrHeight) canvas.SetMatchWidthOrHeight(c.match);
    else canvas.SetMatchMode(c.mode);
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
    const ScreenProfile& screen = s.world.screen();
    // Canvas units times the scale are pixels: under Expand the tablet's canvas is 1536 / 1.0667 =
    // 1440 units wide.
    EXPECT_NEAR(canvas.size().x, static_cast<float>(screen.width) / c.scale, 1e-2f);
    if (c.mode == M::Expand) {
      EXPECT_GE(canvas.size().x, 1080 - 1e-2f);
      EXPECT_GE(canvas.size().y, 1920 - 1e-2f);
    }
    // the canvas covers the screen exactly
    ExpectRect(canvas.rectTransform()->ScreenRect(), {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)});
  }
}

TEST(CanvasScale, ConstantPixelSize) {
  UiScene s(*ScreenProfile::Parse("tablet"));
  Canvas& canvas = s.MakeCanvas();
  canvas.SetScaleMode(CanvasScaleMode::ConstantPixelSize);
  // The reference resolution plays no part in this mode: 2048 pixels at 2 pixels a unit make 1024
  // units.
  canvas.SetConstantScaleFactor(2);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2);
  EXPECT_FLOAT_EQ(canvas.size().y, 1024);
}

// Anchors, pivot, size and position against the screen rectangle they give on a phone.
TEST(RectMath, AnchorsPivotSizeAndPosition) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
    Rect screen;
  };
  // The anchors pick out a rectangle of the 1080 x 1920 canvas, sizeDelta is added to its size,
  // and the position moves the pivot from the matching point of that rectangle. With the pivot off
  // centre, the pivot lands on (540, 960), so the left edge is 540 - 0.25 * 400 = 440 and the
  // bottom 960 - 200 = 760. Stretched with a margin, the width is 1080 - 20 = 1060, and centring
  // it leaves 10 on either side.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {440, 910, 200, 100}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {10, 20, 100, 50}},
      {"top-right, pivot in its corner", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}, {970, 1810, 100, 100}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10, 1060, 1900}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 150}, {0, 0}, {0, 1770, 1080, 150}},
      {"right half, moved down", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -100}, {540, -100, 540, 1920}},
      {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}, {400, 200}, {0, 0}, {440, 760, 400, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    Canvas& canvas = s.MakeCanvas();
    RectTransform& r = CreateUiObject("r", &canvas.transform());
    r.SetAnchors(c.anchorMin, c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.position);
    ExpectRect(r.ScreenRect(), c.screen);
    EXPECT_EQ(r.anchoredPosition(), c.position);
    // The same layout on a tablet is the same shape in canvas units, scaled to the screen.
  }
}

TEST(RectMath, SameLayoutOnATabletScalesWithTheCanvas) {
  UiScene s(*ScreenProfile::Parse("tablet"));
  Canvas& canvas = s.MakeCanvas();
  // Match 1 scales by height, 2048 / 1920 = 1.0667. The element's left edge is 130 + 20 units from
  // the right side of the screen, so it stands at 1536 - 160 = 1376.
  canvas.SetMatchWidthOrHeight(1);
  float f = canvas.scaleFactor();
  RectTransform& r = CreateUiObject("corner", &canvas.transform());
  r.SetAnchors({1, 0}, {1, 0});
  r.SetPivot({1, 0});
  r.SetSizeDelta({130, 130});
  r.SetAnchoredPosition({-20, 20});
  ExpectRect(r.ScreenRect(), {1536 - 150 * f, 20 * f, 130 * f, 130 * f});
}

TEST(RectMath, NestedElementsScaleAndTheirCorners) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  RectTransform& panel = s.MakeRect("panel", canvas, {100, 200, 600, 400});
  RectTransform& child = CreateUiObject("child", &panel.transform());
  child.SetAnchors({0, 0}, {1, 0.5f});  // the panel's lower half
  child.SetSizeDelta({0, 0});
  ExpectRect(child.ScreenRect(), {100, 200, 600, 200});
  EXPECT_EQ(child.size(), (Vec2{600, 200}));

  // The child's lower-left corner coincides with the panel's pivot at (100, 200), so it stays put
  // while 600 x 200 grows to 1200 x 400. The right edge is then at 1300, between the two points
  // probed below.
  panel.transform().SetLocalScale({2, 2, 1});  // about the panel's pivot, its lower-left corner
  ExpectRect(child.ScreenRect(), {100, 200, 1200, 400});
  auto corners = child.GetWorldCorners();
  EXPECT_EQ((Vec2{corners[1].x, corners[1].y}), (Vec2{100, 600}));  // top-left
  EXPECT_EQ((Vec2{corners[3].x, corners[3].y}), (Vec2{1300, 200}));  // bottom-right
  EXPECT_EQ(ScreenCenter(child), (Vec2{700, 400}));
  EXPECT_TRUE(child.ContainsScreenPoint({1250, 550}));
  EXPECT_FALSE(child.ContainsScreenPoint({1350, 550}));
}

TEST(RectMath, AnchoredPositionSurvivesParentResizeAndAnchorChanges) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  RectTransform& panel = s.MakeRect("panel", canvas, {0, 0, 400, 400});
  RectTransform& badge = CreateUiObject("badge", &panel.transform());
  badge.SetAnchors({1, 1}, {1, 1});
  badge.SetSizeDelta({50, 50});
  badge.SetAnchoredPosition({-30, -30});
  // The badge's own pivot is its middle, so its centre is at 400 - 30 = 370 and its edge at 345.
  // In the 800 x 600 panel the same offset gives 745 and 545.
  ExpectRect(badge.ScreenRect(), {345, 345, 50, 50});
  panel.SetSizeDelta({800, 600});  // the badge stays in the top-right corner
  EXPECT_EQ(badge.anchoredPosition(), (Vec2{-30, -30}));
  ExpectRect(badge.ScreenRect(), {745, 545, 50, 50});
  // New anchors keep the numbers (-30, -30) and move the element: its centre is now 30 outside the
  // panel's lower-left corner, which puts the edge at -55.
  badge.SetAnchors({0, 0}, {0, 0});  // now measured from the lower-left
  ExpectRect(badge.ScreenRect(), {-55, -55, 50, 50});
  // the Transform is the truth: a move of it shows in the anchored position
  badge.transform().SetPosition({100, 100, 0});
  EXPECT_EQ(badge.anchoredPosition(), (Vec2{100, 100}));
}

TEST(RectMath, OffsetsAndSizeWithAnchors) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  RectTransform& r = CreateUiObject("bar", &canvas.transform());
  r.SetAnchors({0, 0}, {1, 0});
  // Offsets are distances from the two anchor corners: (0, 0) + (20, 10) for the lower left and
  // (1080, 0) + (-20, 110) for the upper right, which spans 1040 x 100.
  r.SetOffsetMin({20, 10});
  r.SetOffsetMax({-20, 110});
  ExpectRect(r.ScreenRect(), {20, 10, 1040, 100});
  EXPECT_EQ(r.offsetMin(), (Vec2{20, 10}));
  EXPECT_EQ(r.offsetMax(), (Vec2{-20, 110}));
  // SetSize asks for the final size, whatever the anchors stretch: the width becomes 500 although
  // the anchors span 1080.
  r.SetSize({500, 100});
  EXPECT_EQ(r.size(), (Vec2{500, 100}));
  r.SetAnchoredPosition3D({0, 0, 20});
  EXPECT_EQ(r.anchoredPosition3D(), (Vec3{0, 0, 20}));
  EXPECT_FLOAT_EQ(r.transform().position().z, 20);
}

TEST(RectMath, ScreenPointsToLocalPointsAndBack) {
  UiScene s(*ScreenProfile::Parse("tablet"));
  Canvas& canvas = s.MakeCanvas();
  RectTransform& panel = s.MakeRect("panel", canvas, {100, 100, 300, 300});
  // With the panel turned and the canvas scaled, both conversions have to go through rotation and
  // scale; undoing a plain offset would not bring the point back.
  panel.transform().SetLocalEulerAngles({0, 0, 30});
  Vec2 local{40, 70};
  Vec2 screen = panel.LocalToScreenPoint(local);
  Vec2 back = panel.ScreenToLocalPoint(screen);
  EXPECT_NEAR(back.x, local.x, 1e-2f);
  EXPECT_NEAR(back.y, local.y, 1e-2f);
  // The canvas has its local origin in the middle, so the screen's top-right corner lies half the
  // canvas size away from it.
  Vec2 canvasLocal = canvas.rectTransform()->ScreenToLocalPoint({1536, 2048});
  EXPECT_NEAR(canvasLocal.x, canvas.size().x / 2, 1e-2f);
  EXPECT_NEAR(canvasLocal.y, canvas.size().y / 2, 1e-2f);
}

TEST(SafeArea, FitsTheTallPhonesSafeArea) {
  UiScene s(*ScreenProfile::Parse("tall"));
  Canvas& canvas = s.MakeCanvas();
  RectTransform& area = CreateUiObject("safe", &canvas.transform());
  area.gameObject().AddComponent<SafeArea>();
  RectTransform& top = CreateUiObject("top bar", &area.transform());
  top.SetAnchors({0, 1}, {1, 1});
  top.SetPivot({0.5f, 1});
  top.SetSizeDelta({0, 150});
  const Rect safe = s.world.screen().safeArea;
  const float f = canvas.scaleFactor();
  ExpectRect(area.ScreenRect(), safe);
  // The bar hangs from the top of the safe area, not of the screen. Its lower edge is that top
  // less 150 canvas units turned into pixels.
  ExpectRect(top.ScreenRect(), {0, safe.y + safe.h - 150 * f, 1080, 150 * f});
  // a changed safe area is followed on the next frame
  s.world.screen().safeArea = {0, 0, 1080, 2340};
  s.world.Step();
  ExpectRect(area.ScreenRect(), {0, 0, 1080, 2340});
}

TEST(Canvas, ElementsBuiltBeforeTheCanvasWakesKeepTheirPlace) {
  UiScene s;
  // Holds Awake back, so the button's anchors, size and position are set before the canvas has
  // woken. After ResumeAwake the button must still stand 10 from the left and the top: 1920 - 10 -
  // 100 = 1810.
  s.world.SuspendAwake();
  GameObject& root = s.world.CreateGameObject("Canvas");
  root.AddComponent<Canvas>();
  RectTransform& r = CreateUiObject("button", &root.transform());
  r.SetAnchors({0, 1}, {0, 1});
  r.SetPivot({0, 1});
  r.SetSizeDelta({200, 100});
  r.SetAnchoredPosition({10, -10});
  s.world.ResumeAwake();
  ExpectRect(r.ScreenRect(), {10, 1810, 200, 100});
}

// The layout pass runs again only after something it reads has changed, and every kind of change
// shows at once in what the pointer hits.
TEST(LayoutPass, RunsOnlyAfterAChangeAndSeesEachKindOfChange) {
  // The change is made to a settled interface and the probe asked right after it, with no frame in
  // between. On screen A covers x 100..300 and B x 200..400, both y 100..200, so (150, 150) is on
  // A alone and (250, 150) hits B until the sibling order changes. The panel has no graphic, so
  // nothing else can answer there.
  struct Case {
    const char* name;
    std::function<void(UiScene&, RectTransform& panel, Image& a, Image& b)> change;
    Vec2 probe;
    const char* hit;  // null: nothing there
  };
  // The panel at (100, 100) 400x300 holds A at (0, 0) 200x100 and B over A's right half.
  const Case cases[] = {
      {"nothing changed", [](UiScene&, RectTransform&, Image&, Image&) {}, {150, 150}, "A"},
      {"moved", [](UiScene&, RectTransform&, Image& a, Image&) { a.GetComponent<RectTransform>()->SetAnchoredPosition({0, 200}); },
       {150, 350}, "A"},
      {"parent moved", [](UiScene&, RectTransform& panel, Image&, Image&) { panel.SetAnchoredPosition({600, 100}); },
       {650, 150}, "A"},
      {"scaled", [](UiScene&, RectTransform&, Image& a, Image&) { a.transform().SetLocalScale({0.5f, 0.5f, 1}); },
       {150, 190}, nullptr},
      {"resized", [](UiScene&, RectTransform&, Image& a, Image&) { a.GetComponent<RectTransform>()->SetSizeDelta({50, 50}); },
       {170, 170}, nullptr},
      {"hidden", [](UiScene&, RectTransform& panel, Image&, Image&) { panel.gameObject().SetActive(false); }, {150, 150}, nullptr},
      {"not a target", [](UiScene&, RectTransform&, Image& a, Image&) { a.SetRaycastTarget(false); }, {150, 150}, nullptr},
      {"graphic off", [](UiScene&, RectTransform&, Image& a, Image&) { a.SetEnabled(false); }, {150, 150}, nullptr},
      {"group lets the pointer through", [](UiScene&, RectTransform& panel, Image&, Image&) {
         panel.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
       }, {150, 150}, nullptr},
      {"destroyed", [](UiScene& s, RectTransform&, Image& a, Image&) {
         // The object goes at once, and the graphic with it, so what the interface kept about A
         // must be dropped before the probe. The next case removes the component and leaves the
         // object.
         s.world.DestroyImmediate(&a.gameObject());
       }, {150, 150}, nullptr},
      {"graphic removed", [](UiScene& s, RectTransform&, Image& a, Image&) { s.world.DestroyImmediate(&a); },
       {150, 150}, nullptr},
      {"graphic added", [](UiScene&, RectTransform& panel, Image&, Image&) {
         RectTransform& bare = CreateUiObject("D", &panel.transform());
         bare.SetAnchors({0, 0}, {0, 0});
         bare.SetPivot({0, 0});
         bare.SetSizeDelta({50, 50});
         // Places D at x 400..450, y 300..350 on screen. The refresh that follows reads it as an
         // element without a graphic, so adding the image later has to count as a change in
         // itself.
         bare.SetAnchoredPosition({300, 200});
         UiSystem::Of(bare.gameObject().world())->RefreshLayout();  // read once while it has no graphic
         bare.gameObject().AddComponent<Image>();
       }, {420, 320}, "D"},
      {"sibling order", [](UiScene&, RectTransform&, Image& a, Image&) { a.transform().SetAsLastSibling(); }, {250, 150}, "A"},
      {"new child", [](UiScene& s, RectTransform& panel, Image&, Image&) { s.MakeImage("C", panel, {300, 200, 50, 50}); },
       {420, 320}, "C"},
      {"screen", [](UiScene& s, RectTransform&, Image&, Image&) {
         // The screen becomes 540 x 960 and the canvas scale a half, so A now covers x 50..150, y
         // 50..100, which holds (75, 75).
         s.world.screen().width /= 2;
         s.world.screen().height /= 2;
       }, {75, 75}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    Canvas& canvas = s.MakeCanvas();
    RectTransform& panel = s.MakeRect("Panel", canvas, {100, 100, 400, 300});
    Image& a = s.MakeImage("A", panel, {0, 0, 200, 100});
    Image& b = s.MakeImage("B", panel, {100, 0, 200, 100});
    // Lets the new elements settle, so that the count taken below is not raised by their creation.
    s.world.StepFrames(2);
    UiSystem& ui = *UiSystem::Of(s.world);
    const int64_t passes = ui.layoutPasses();
    s.world.StepFrames(3);
    EXPECT_EQ(ui.layoutPasses(), passes) << "a still interface is not laid out again";
    c.change(s, panel, a, b);
    GameObject* hit = s.events().Raycast(c.probe);
    EXPECT_EQ(hit ? hit->name() : "", c.hit ? c.hit : "");
  }
}

// Elements only moved, turned or scaled keep the arrangement: the hit areas below them are placed
// again on their own, to the same figures a pass over the whole interface gives.
TEST(LayoutPass, MovedBranchesGetTheHitAreasOfAWholePass) {
  struct Case {
    const char* name;
    std::function<void(Transform& panel, Transform& inner, Transform& badge, Transform& popupItem)> move;
  };
  const Case cases[] = {
      {"panel moved", [](Transform& panel, Transform&, Transform&, Transform&) { panel.SetLocalPosition({130, 90, 0}); }},
      {"masking panel turned", [](Transform& panel, Transform&, Transform&, Transform&) {
         panel.SetLocalRotation(Quat::Euler({0, 0, 17}));
       }},
      {"clipped element scaled", [](Transform&, Transform& inner, Transform&, Transform&) {
         inner.SetLocalScale({1.3f, 0.7f, 1});
       }},
      {"element outside the mask pulses", [](Transform&, Transform&, Transform& badge, Transform&) {
         badge.SetLocalScale({1.05f, 1.05f, 1});
         badge.SetLocalRotation(Quat::Euler({0, 0, -8}));
       }},
      {"element of a canvas drawn on its own moved", [](Transform&, Transform&, Transform&, Transform& item) {
         item.SetLocalPosition(item.localPosition() + Vec3{-40, 25, 0});
       }},
      {"everything at once", [](Transform& panel, Transform& inner, Transform& badge, Transform& item) {
         // The inner image and the popup's item both lie below the panel, so their own change has
         // to be combined with their ancestor's, neither left out nor applied twice.
         panel.SetLocalScale({0.9f, 1.1f, 1});
         inner.SetLocalPosition({12.5f, -7.25f, 0});
         badge.SetLocalRotation(Quat::Euler({0, 0, 33}));
         item.SetLocalScale({2, 2, 1});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    Canvas& canvas = s.MakeCanvas();
    // The panel's own graphic is not clipped by its mask; what lies below it is.
    RectTransform& panel = *s.MakeImage("Panel", canvas, {100, 100, 400, 300}).GetComponent<RectTransform>();
    panel.gameObject().AddComponent<RectMask2D>();
    RectTransform& group = s.MakeRect("Group", panel, {50, 50, 300, 200});
    Image& inner = s.MakeImage("Inner", group, {-20, 20, 200, 100});
    s.MakeImage("Still", canvas, {600, 600, 100, 100});
    Image& badge = s.MakeImage("Badge", canvas, {700, 1500, 150, 80});
    s.MakeImage("Badge label", badge, {10, 10, 60, 30});
    RectTransform& popupRoot = s.MakeRect("Popup", panel, {0, 0, 300, 300});
    Canvas& popup = popupRoot.gameObject().AddComponent<Canvas>();
    // Its own sorting takes the popup out of the panel's drawing order, yet in the tree it stays
    // below the panel and has to move with it.
    popup.SetOverrideSorting(true);
    popup.SetSortingOrder(5);
    Image& item = s.MakeImage("Item", popupRoot, {30, 40, 120, 60});
    s.world.StepFrames(2);
    UiSystem& ui = *UiSystem::Of(s.world);
    const int64_t passes = ui.layoutPasses();

    c.move(panel.transform(), inner.transform(), badge.transform(), item.transform());
    ui.RefreshLayout();
    EXPECT_EQ(ui.layoutPasses(), passes) << "a move lays nothing out again";
    // Copied, because the whole pass below works the targets out again; the reference taken after
    // it reads the new figures.
    const std::vector<UiRaycastTarget> followed = ui.raycastTargets();
    s.world.NoteLayoutChange();
    ui.RefreshLayout();
    EXPECT_EQ(ui.layoutPasses(), passes + 1);
    const std::vector<UiRaycastTarget>& whole = ui.raycastTargets();
    ASSERT_EQ(followed.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
      SCOPED_TRACE(whole[i].graphic->name());
      EXPECT_EQ(followed[i].graphic, whole[i].graphic);
      for (size_t k = 0; k < 4; ++k) EXPECT_EQ(followed[i].corners[k], whole[i].corners[k]) << "corner " << k;
      EXPECT_EQ(followed[i].clipped, whole[i].clipped);
      EXPECT_EQ(followed[i].clip, whole[i].clip);
    }
  }
}

// The walk's short way for an element that is only moved gives the full product's figures.
TEST(LayoutPass, ChildMatrixIsTheFullProduct) {
  World world;
  GameObject& parent = world.CreateGameObject("parent");
  GameObject& child = world.CreateGameObject("child", &parent.transform());
  parent.transform().SetLocalPosition({540, 960, 0});
  parent.transform().SetLocalRotation(Quat::Euler({0, 0, 30}));
  parent.transform().SetLocalScale({0.75f, 1.25f, 1});
  // The parent is at the top of the tree, so its local matrix is its world matrix as well.
  const Mat4 above = Mat4::TRS(parent.transform().localPosition(), parent.transform().localRotation(),
                               parent.transform().localScale());
  struct Case {
    const char* name;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  // The first two have neither turn nor scale, which is what the short way is for. The other two
  // make sure that a turned or scaled child is not treated as merely moved.
  const Case cases[] = {
      {"moved", {-123.25f, 47.5f, 0.125f}, Quat::Identity(), Vec3::One()},
      {"in place", {}, Quat::Identity(), Vec3::One()},
      {"turned", {10, 20, 0}, Quat::Euler({0, 0, -12}), Vec3::One()},
      {"scaled", {10, 20, 0}, Quat::Identity(), {1.1f, 0.9f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child.transform().SetLocalPosition(c.position);
    child.transform().SetLocalRotation(c.rotation);
    child.transform().SetLocalScale(c.scale);
    const Mat4 fast = UiSystem::ChildToWorld(above, child.transform());
    const Mat4 full = above * UiSystem::LocalMatrix(child.transform());
    // Compared entry by entry without a tolerance, so the short way may leave out just those steps
    // that cannot alter a figure.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fast.m[i], full.m[i]) << "entry " << i;
  }
}

// Elements made and destroyed all through a scene (the interface keeps what it read of each one
// by a number on the object, and numbers of dead ones are handed out again).
TEST(LayoutPass, ElementsComingAndGoingAreEachFoundWhereTheyAre) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Image& kept = s.MakeImage("kept", canvas, {0, 0, 100, 100});
  RectTransform& box = s.MakeRect("box", canvas, {200, 0, 600, 600});
  s.world.Step();
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    // A grid of 10 x 10 spots, 50 apart, gone over three times. For example, i = 37 gives (350,
    // 150), which on screen is x 550..590, y 150..190, probed at its middle (570, 170).
    const float x = static_cast<float>(i % 10) * 50, y = static_cast<float>(i / 10 % 10) * 50;
    Image& fresh = s.MakeImage("fresh", box, {x, y, 40, 40});
    // Every third element lets the pointer through. As 100 is not a multiple of 3, a spot that did
    // so in one round blocks in the next, so a flag left over from a dead element would show.
    if (i % 3 == 0) fresh.gameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
    s.world.Step();
    GameObject* hit = s.events().Raycast({200 + x + 20, y + 20});
    EXPECT_EQ(hit ? hit->name() : "", i % 3 == 0 ? "" : "fresh");
    hit = s.events().Raycast({50, 50});
    EXPECT_EQ(hit, &kept.gameObject());
    s.world.DestroyImmediate(&fresh.gameObject());
  }
  s.world.Step();
  EXPECT_EQ(s.events().Raycast({220, 20}), nullptr);
}

}  // namespace
