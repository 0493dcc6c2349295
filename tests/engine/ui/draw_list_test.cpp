/*
 * Sets up small interfaces in a UiScene, turns them into a UiDrawList and checks the result at two
 * levels: the items, which say what is drawn, in which order and colour, and the triangles made
 * from them. Build reads the world, and the items, glyphs and vertices are then compared with
 * figures in screen pixels, y pointing up. Calling Build again on the same list replaces its
 * contents. The last test instead uses the list that UiSystem keeps, which stays as it is until
 * the next frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_system.h"
#include "ui_scene.h"

using namespace engine;
using engine::testing::UiScene;

namespace {

// The renderer reads the vertices as nine floats each.
static_assert(sizeof(UiDrawVertex) == 9 * sizeof(float));

// Adds up the area of the triangles whose textured value, read from the first vertex of each, is
// above zero or not, as asked. Half the cross product of two edges is a triangle's area, and fabs
// keeps the winding from mattering. Overlapping triangles count in full, so this is not the part
// of the screen covered.
float Area(const std::vector<UiDrawVertex>& v, bool textured) {
  float area = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    if ((v[i].textured > 0) != textured) continue;
    Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
  }
  return area;
}

// The canvas with sorting order 0 is created second and still has to come first, and a parent
// comes before its child: panel, icon, toast. The inactive object, the disabled image and the
// disabled canvas must leave no item behind.
TEST(UiDrawList, CanvasesAndGraphicsInDrawingOrder) {
  UiScene s;
  Canvas& top = s.MakeCanvas("top", 10);
  Canvas& base = s.MakeCanvas("base", 0);
  Image& panel = s.MakeImage("panel", base, {0, 0, 1080, 400});
  panel.SetColor(Color::FromHex("#FFC83D"));
  panel.SetSprite("panel_round");
  Image& icon = s.MakeImage("icon", panel, {20, 20, 130, 130});
  s.MakeImage("toast", top, {140, 1500, 800, 150});
  Image& hidden = s.MakeImage("hidden", base, {0, 0, 10, 10});
  hidden.gameObject().SetActive(false);
  Image& off = s.MakeImage("off", base, {0, 0, 10, 10});
  off.SetEnabled(false);
  Canvas& disabled = s.MakeCanvas("disabled", 20);
  s.MakeImage("never", disabled, {0, 0, 10, 10});
  disabled.SetEnabled(false);
  // fading group and a pressed tint
  CanvasGroup& group = panel.gameObject().AddComponent<CanvasGroup>();
  // The group sits on the panel, but its alpha reaches the icon below it too, so both items end
  // with alpha 0.5. The tint belongs to the icon alone and halves its red.
  group.SetAlpha(0.5f);
  icon.SetTint({0.5f, 0.5f, 0.5f, 1});

  UiDrawList list;
  list.Build(s.world);
  ASSERT_EQ(list.canvases().size(), 2u);
  EXPECT_EQ(list.canvases()[0].canvas, base.Id());
  EXPECT_EQ(list.canvases()[1].canvas, top.Id());
  std::vector<ObjectId> order;
  for (const UiDrawItem& item : list.items()) order.push_back(item.source);
  EXPECT_EQ(order, (std::vector<ObjectId>{panel.Id(), icon.Id(), s.world.Find("toast")->GetComponent<Image>()->Id()}));

  const UiDrawItem& p = list.items()[0];
  EXPECT_EQ(p.screenRect, (Rect{0, 0, 1080, 400}));
  EXPECT_EQ(p.sprite, "panel_round");
  EXPECT_NEAR(p.color.a, 0.5f, 1e-6f);
  EXPECT_NEAR(p.color.r, 1, 1e-6f);
  const UiDrawItem& i = list.items()[1];
  EXPECT_NEAR(i.color.r, 0.5f, 1e-6f);
  EXPECT_NEAR(i.color.a, 0.5f, 1e-6f);
  // two triangles per plain image
  EXPECT_EQ(list.vertices().size(), 3u * 6);
  // 432000 + 16900 + 120000 = 568900 square pixels. The icon lies on the panel and is still
  // counted in full. The panel counts as untextured although it names a sprite, as no picture is
  // set under that name in this test.
  EXPECT_NEAR(Area(list.vertices(), false), 1080 * 400 + 130 * 130 + 800 * 150, 1);
}

// Which of two elements covers the other, asked without building a draw list, agrees with it:
// siblings, parents and children, cousins, and canvases sorted out of creation order.
TEST(UiDrawList, DrawsOverAgreesWithTheDrawingOrder) {
  UiScene s;
  Canvas& top = s.MakeCanvas("top", 10);
  Canvas& base = s.MakeCanvas("base", 0);
  Image& back = s.MakeImage("back", base, {0, 0, 1080, 400});
  Image& icon = s.MakeImage("icon", back, {20, 20, 130, 130});
  Image& badge = s.MakeImage("badge", icon, {0, 0, 30, 30});
  Image& front = s.MakeImage("front", base, {0, 0, 500, 500});
  Image& label = s.MakeImage("label", front, {10, 10, 50, 50});
  Image& toast = s.MakeImage("toast", top, {140, 1500, 800, 150});
  const std::vector<Image*> drawn{&back, &icon, &badge, &front, &label, &toast};

  UiDrawList list;
  list.Build(s.world);
  std::vector<ObjectId> order;
  for (const UiDrawItem& item : list.items()) order.push_back(item.source);
  ASSERT_EQ(order.size(), drawn.size());
  auto place = [&](const Image* image) { return std::find(order.begin(), order.end(), image->Id()) - order.begin(); };
  UiSystem& ui = *UiSystem::Of(s.world);
  // The 36 ordered pairs include an element against itself, where the answer has to be false
  // because a place is not greater than itself.
  for (const Image* a : drawn)
    for (const Image* b : drawn)
      EXPECT_EQ(ui.DrawsOver(a->transform(), b->transform()), place(a) > place(b))
          << a->gameObject().name() << " over " << b->gameObject().name();
}

// Straight fills are checked by area and bounding box, radial fills by area on a square. The image
// covers x 100..500 and y 100..300, so half of it from the right is x 300..500, and three quarters
// from the top is y 150..300.
TEST(UiDrawList, FilledImagesShowTheirShare) {
  struct Case {
    const char* name;
    FillMethod method;
    FillOrigin origin;
    bool clockwise;
    float amount;
    Rect bounds;  // of the triangles, for the straight fills
  };
  const Case cases[] = {
      {"horizontal from the left", FillMethod::Horizontal, FillOrigin::Left, true, 0.25f, {100, 100, 100, 200}},
      {"horizontal from the right", FillMethod::Horizontal, FillOrigin::Right, true, 0.5f, {300, 100, 200, 200}},
      {"vertical from the bottom", FillMethod::Vertical, FillOrigin::Bottom, true, 0.5f, {100, 100, 400, 100}},
      {"vertical from the top", FillMethod::Vertical, FillOrigin::Top, true, 0.75f, {100, 150, 400, 150}},
      {"radial quarter", FillMethod::Radial360, FillOrigin::Top, true, 0.25f, {}},
      {"radial five eighths", FillMethod::Radial360, FillOrigin::Bottom, false, 0.625f, {}},
      {"radial seven eighths", FillMethod::Radial360, FillOrigin::Left, true, 0.875f, {}},
      {"radial a tenth", FillMethod::Radial360, FillOrigin::Right, false, 0.1f, {}},
      {"empty", FillMethod::Radial360, FillOrigin::Left, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    Canvas& canvas = s.MakeCanvas();
    Image& bar = s.MakeImage("bar", canvas, {100, 100, 400, 200});
    bar.SetType(ImageType::Filled);
    bar.SetFillMethod(c.method);
    bar.SetFillOrigin(c.origin);
    bar.SetFillClockwise(c.clockwise);
    bar.SetFillAmount(c.amount);
    UiDrawList list;
    list.Build(s.world);
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_FLOAT_EQ(list.items()[0].fillAmount, c.amount);
    // A radial fill sweeps its share of the full turn. On a square each eighth of a turn from
    // an edge's middle covers an eighth of it; a tenth from the right edge is a triangle.
    if (c.method == FillMethod::Radial360) {
      // The image grows from its lower-left corner, so the square runs from 100 to 400 both ways
      // and its centre is (250, 250). The list has to be built again to see the new size.
      bar.GetComponent<RectTransform>()->SetSizeDelta({300, 300});
      list.Build(s.world);
      // An eighth of a turn is a triangle with two legs of 150, which is 11250 = 90000 / 8, so
      // multiples of an eighth follow the plain product: 0.625 gives 56250. A tenth is 36 degrees
      // and stops short of the corner, leaving legs of 150 and about 109, or some 8174.
      float expected = c.amount == 0.1f ? 150 * 150 * std::tan(36 * math::kDeg2Rad) * 0.5f : 300 * 300 * c.amount;
      EXPECT_NEAR(Area(list.vertices(), false), expected, 1);
      if (c.amount == 0.25f) {  // from the top, clockwise: the upper right quarter
        for (const UiDrawVertex& v : list.vertices()) {
          EXPECT_GE(v.position.x, 250 - 1e-3f);
          EXPECT_GE(v.position.y, 250 - 1e-3f);
        }
      }
      continue;
    }
    EXPECT_NEAR(Area(list.vertices(), false), 400 * 200 * c.amount, 1);
    // The box starts inside out so that the first vertex sets all four sides. The area alone would
    // not notice a fill that starts from the wrong end; the box does.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const UiDrawVertex& v : list.vertices()) {
      x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
    }
    EXPECT_NEAR(x0, c.bounds.x, 1e-2f);
    EXPECT_NEAR(y0, c.bounds.y, 1e-2f);
    EXPECT_NEAR(x1 - x0, c.bounds.w, 1e-2f);
    EXPECT_NEAR(y1 - y0, c.bounds.h, 1e-2f);
  }
}

// A greyed image keeps its brightness and loses its hue, picture and lip alike; back in colour
// the moment the flag drops.
TEST(UiDrawList, GreyscaleImagesDrawTheirColourLipAndPictureInGrey) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Image& card = s.MakeImage("card", canvas, {100, 100, 300, 200});
  card.SetColor(Color::FromHex("#FFC83D"));
  card.SetLip(10, Color::FromHex("#3DA5FF"));
  card.SetSprite("Trap Picture Saw");
  UiSystem::Of(s.world)->pictures().Set("Trap Picture Saw", {0.25f, 0.5f, 0.25f, 0.125f});
  UiDrawList list;
  for (bool grey : {true, false}) {
    SCOPED_TRACE(grey ? "greyed" : "in colour");
    card.SetGreyscale(grey);
    list.Build(s.world);
    ASSERT_EQ(list.items().size(), 1u);
    const UiDrawItem& item = list.items()[0];
    EXPECT_EQ(item.greyscale, grey);
    const Color gold = Color::FromHex("#FFC83D");
    // The Rec. 601 luma weights. For this gold, about (1, 0.784, 0.239), they give 0.787, which
    // red and blue must both equal when greyed.
    const float l = 0.299f * gold.r + 0.587f * gold.g + 0.114f * gold.b;
    EXPECT_NEAR(item.color.r, grey ? l : gold.r, 1e-5f);
    EXPECT_NEAR(item.color.b, grey ? l : gold.b, 1e-5f);
    EXPECT_EQ(item.lipColor.r == item.lipColor.b, grey);
    int pictured = 0;
    for (const UiDrawVertex& v : list.vertices())
      if (v.textured > 1) {
        ++pictured;
        // A picture's vertices carry 2 in colour and 3 when greyed; the value 1 belongs to glyphs
        // from the font atlas.
        EXPECT_EQ(v.textured, grey ? 3 : 2);
      }
    EXPECT_GT(pictured, 0);
  }
}

TEST(UiDrawList, TextGlyphsSitInTheirRectangleOnTheAtlas) {
  UiScene s(*ScreenProfile::Parse("tablet"));
  Canvas& canvas = s.MakeCanvas();
  RectTransform& r = s.MakeRect("money", canvas, {100, 100, 500, 120});
  Text& t = r.gameObject().AddComponent<Text>();
  t.SetText("<color=#FFC83D>$</color> 1 250");
  t.SetFontSize(60);
  t.SetAlignment(TextAnchor::MiddleCenter);
  t.SetColor(Color::White());
  UiDrawList list;
  list.Build(s.world);
  ASSERT_EQ(list.items().size(), 1u);
  const UiDrawItem& item = list.items()[0];
  EXPECT_EQ(item.kind, UiItemKind::Text);
  ASSERT_EQ(item.glyphCount, 5u);  // "$1250": spaces have no ink
  Rect box = r.ScreenRect();
  for (uint32_t g = item.firstGlyph; g < item.firstGlyph + item.glyphCount; ++g) {
    const UiGlyphQuad& q = list.glyphs()[g];
    for (Vec2 c : q.corners) EXPECT_TRUE(UiSystem::Inside(box, c)) << c.x << "," << c.y;
    EXPECT_GE(q.uvMin.x, 0);
    EXPECT_LE(q.uvMax.x, 1);
    EXPECT_LT(q.uvMin.y, q.uvMax.y);
    // a glyph drawn at 60 canvas units is about that tall on a scaled canvas
    EXPECT_LT(q.corners[1].y - q.corners[0].y, 60 * canvas.scaleFactor());
  }
  // The markup is taken out of the text and colours the dollar alone: hex C8 is 200, hence 200 /
  // 255. The glyph after it is back to the text's own white.
  EXPECT_NEAR(list.glyphs()[item.firstGlyph].color.g, 200 / 255.0f, 1e-4f);  // the gold dollar
  EXPECT_EQ(list.glyphs()[item.firstGlyph + 1].color, Color::White());
  EXPECT_EQ(list.vertices().size(), 5u * 6);
  for (const UiDrawVertex& v : list.vertices()) EXPECT_EQ(v.textured, 1);
  EXPECT_EQ(list.atlasWidth(), FontAtlas::Shared().width());
  EXPECT_NE(list.atlasPixels(), nullptr);
}

TEST(UiDrawList, MasksClipWhatScrollsOutOfView) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Image& view = s.MakeImage("view", canvas, {100, 100, 400, 400});
  view.gameObject().AddComponent<RectMask2D>();
  Image& row = s.MakeImage("row", view, {0, 300, 400, 200});  // half above the view
  row.SetColor(Color::Red());
  UiDrawList list;
  list.Build(s.world);
  ASSERT_EQ(list.items().size(), 2u);
  EXPECT_FALSE(list.items()[0].clipped);  // the mask clips what is below it, not itself
  EXPECT_TRUE(list.items()[1].clipped);
  EXPECT_EQ(list.items()[1].clip, (Rect{100, 100, 400, 400}));
  // The row spans y 400..600 on screen and the view ends at 500, so 400 x 100 of it is left. The
  // cut is made in the triangles themselves, as this sum and the check of the heights show, and
  // not just noted on the item.
  EXPECT_NEAR(Area(list.vertices(), false), 400 * 400 + 400 * 100, 1);
  for (const UiDrawVertex& v : list.vertices()) EXPECT_LE(v.position.y, 500 + 1e-3f);
}

TEST(UiDrawList, WorldTextsAreListedAndProjectedThroughTheMainCamera) {
  UiScene s;
  GameObject& camera = s.world.CreateGameObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.transform().SetPosition({0, 0, -10});
  Camera& cam = camera.AddComponent<Camera>();
  cam.SetOrthographic(true);
  cam.SetOrthographicSize(10);
  GameObject& ghost = s.world.CreateGameObject("ghost");
  ghost.transform().SetPosition({2, 3, 0});
  TextMesh& mesh = ghost.AddComponent<TextMesh>();
  mesh.SetText("-10");
  mesh.SetColor(Color::Red());
  UiDrawList list;
  list.Build(s.world);
  ASSERT_EQ(list.worldTexts().size(), 1u);
  EXPECT_EQ(list.worldTexts()[0].glyphCount, 3u);
  ASSERT_EQ(list.vertices().size(), 3u * 6);
  // centred on the projected origin of the text
  Vec3 at = cam.WorldToScreenPoint({2, 3, 0});
  float x0 = 1e9f, x1 = -1e9f;
  for (const UiDrawVertex& v : list.vertices()) x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
  EXPECT_NEAR((x0 + x1) / 2, at.x, 8);
  EXPECT_EQ(list.vertices()[0].color, Color::Red());
  // a camera that does not see the text's layer draws none of it
  cam.SetCullingMask(0);
  list.Build(s.world);
  EXPECT_TRUE(list.vertices().empty());
  // The text stays listed although no camera sees it: the listing comes from the world, the
  // triangles from the camera's view.
  EXPECT_EQ(list.worldTexts().size(), 1u);
}

TEST(UiDrawList, TheSystemBuildsOncePerFrame) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  s.MakeImage("a", canvas, {0, 0, 10, 10});
  UiSystem& ui = *UiSystem::Of(s.world);
  const UiDrawList& first = ui.drawList();
  EXPECT_EQ(first.items().size(), 1u);
  s.MakeImage("b", canvas, {0, 0, 10, 10});
  // The list was built on the first request of this frame and is handed out again here, so the
  // second image is missing until Step starts a new frame.
  EXPECT_EQ(ui.drawList().items().size(), 1u);  // same frame
  s.world.Step();
  EXPECT_EQ(ui.drawList().items().size(), 2u);
}

}  // namespace
