/*
 * Checks the text stack from font metrics and atlas baking, through rich text parsing and layout,
 * up to the two components that draw text. Most layout tests fill a TextSettings, call LayoutText
 * with an area, and read the lines, glyphs, chosen size and fits flag it leaves in a TextLayout.
 * Expected positions come from the same Font that the layout uses, so they hold without stored
 * pixel values. The y axis points up, so ascent is positive, descent is negative and later lines
 * have smaller baselines. The font atlas is shared by the whole process, so its test compares
 * states instead of assuming an empty start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_mesh.h"
#include "ui_scene.h"

using namespace engine;
using engine::testing::UiScene;

namespace {

// Rebuilds a line from its run of glyphs. Each codepoint is cut to one char, so it suits ASCII
// text only. Spaces leave no glyph in the run, so "to turn it" comes back as "toturnit".
std::string Visible(const TextLayout& layout, const TextLine& line) {
  std::string s;
  for (uint32_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i)
    s += static_cast<char>(layout.glyphs[i].codepoint);
  return s;
}

TEST(Font, DejaVuFacesAreReadWithTheirMetrics) {
  const Font& normal = Font::Get(FontStyle::Normal);
  const Font& bold = Font::Get(FontStyle::Bold);
  ASSERT_TRUE(normal.loaded()) << normal.path();
  ASSERT_TRUE(bold.loaded()) << bold.path();
  EXPECT_GT(normal.Ascent(100), 70);
  EXPECT_LT(normal.Descent(100), -15);
  EXPECT_GT(normal.LineHeight(100), 100);
  int m = normal.GlyphIndex('m');
  EXPECT_GT(normal.Advance(m, 100), normal.Advance(normal.GlyphIndex('i'), 100));
  EXPECT_GT(bold.Advance(bold.GlyphIndex('m'), 100), normal.Advance(m, 100));
  // Advances scale linearly with size and are not rounded to whole pixels. Other tests here rely
  // on this when they work out which size fits a width.
  EXPECT_FLOAT_EQ(normal.Advance(m, 50) * 2, normal.Advance(m, 100));
}

TEST(FontAtlas, BakesAGlyphOnceAtTheNextSizeUp) {
  FontAtlas& atlas = FontAtlas::Shared();
  int glyph = Font::Get(FontStyle::Normal).GlyphIndex('Q');
  const AtlasGlyph* a = atlas.Find(FontStyle::Normal, glyph, 40);
  ASSERT_NE(a, nullptr);
  // A request for 40 is served by a glyph baked at 48, and so is the later one for 45; both get
  // the same entry.
  EXPECT_EQ(a->bakedSize, 48);
  EXPECT_GT(a->w, 10);
  // Read after the first Find, which may have baked the glyph. From here on the version must stand
  // still, because a second request that is already covered has nothing to add.
  uint64_t version = atlas.version();
  EXPECT_EQ(atlas.Find(FontStyle::Normal, glyph, 45), a);
  EXPECT_EQ(atlas.version(), version);
  // some ink landed where the atlas says
  int ink = 0;
  for (int y = a->y; y < a->y + a->h; ++y)
    for (int x = a->x; x < a->x + a->w; ++x) ink += atlas.pixels()[y * atlas.width() + x] > 128;
  EXPECT_GT(ink, 20);
  // A space has no ink to bake, so null is the normal answer for it and not a sign of failure.
  EXPECT_EQ(atlas.Find(FontStyle::Normal, Font::Get(FontStyle::Normal).GlyphIndex(' '), 40), nullptr);
}

TEST(RichText, TagsAreReadOrKeptAsText) {
  struct Case {
    const char* text;
    const char* plain;
  };
  // A known tag is dropped even when it is never closed, while an unknown tag, a malformed colour
  // or a bare angle bracket stays in the text. The last case holds a two-byte UTF-8 letter, which
  // must come back as the same two bytes.
  const Case cases[] = {
      {"<b>Hi</b> there", "Hi there"},
      {"<color=#FF0000>5</color>$", "5$"},
      {"<color=\"red\">x</color>", "x"},
      {"<i>a</i><size=50>b</size>", "ab"},
      {"a < b > c", "a < b > c"},
      {"<foo>bar</foo>", "<foo>bar</foo>"},
      {"<color=#12>x", "<color=#12>x"},
      {"<b>unclosed", "unclosed"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripRichText(c.text), c.plain) << c.text;

  std::vector<StyledChar> chars;
  ParseRichText("<b>A</b><color=#00FF0080>B</color>C", true, FontStyle::Normal, chars);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].style, FontStyle::Bold);
  EXPECT_FALSE(chars[0].hasColor);
  EXPECT_TRUE(chars[1].hasColor);
  EXPECT_NEAR(chars[1].color.g, 1, 1e-6f);
  // The eighth hex digit pair is alpha: 0x80 is 128, giving 128 / 255, about 0.502.
  EXPECT_NEAR(chars[1].color.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(chars[2].style, FontStyle::Normal);
  ParseRichText("<b>A</b>", false, FontStyle::Normal, chars);
  // With rich text off each character counts: 3 for the opening tag, 1 for the letter, 4 for the
  // closing tag. The vector still held three entries from the call before, so 8 also shows that
  // parsing replaces its contents instead of appending.
  EXPECT_EQ(chars.size(), 8u);  // shown as written
}

TEST(TextLayout, TagsAreNotMeasured) {
  TextSettings s;
  s.fontSize = 40;
  s.style = FontStyle::Bold;
  Vec2 plainBold = MeasureText("Gold 100", s);
  s.style = FontStyle::Normal;
  // The base style is now Normal, so the widths agree only if the tag itself switches the
  // measuring to the bold face and adds no width of its own.
  EXPECT_EQ(MeasureText("<b>Gold 100</b>", s), plainBold);
  EXPECT_EQ(MeasureText("<color=#FFC83D>Gold</color> 100", s), MeasureText("Gold 100", s));
}

TEST(TextLayout, WrapsAtSpacesAndAligns) {
  TextSettings s;
  s.fontSize = 40;
  s.alignment = TextAnchor::UpperCenter;
  TextLayout layout;
  const Rect area{0, 0, 300, 400};
  LayoutText("Buy a trap and place it on the wall", s, area, layout);
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_TRUE(layout.fits);
  std::string joined;
  for (const TextLine& line : layout.lines) {
    EXPECT_LE(line.width, area.w + 1e-3f);
    // centred lines
    float left = layout.glyphs[line.firstGlyph].x;
    EXPECT_NEAR(left - area.x, area.x + area.w - (left + line.width), 1.0f);
    joined += Visible(layout, line) + "|";
  }
  EXPECT_EQ(joined.find("tra|p"), std::string::npos);  // no word broken
  // the first baseline sits one ascent below the top
  EXPECT_NEAR(layout.lines[0].baseline, area.h - Font::Get(FontStyle::Normal).Ascent(40), 1e-3f);
  // lines step down by the line height times the spacing
  s.lineSpacing = 0.85f;
  LayoutText("one\ntwo", s, area, layout);
  ASSERT_EQ(layout.lines.size(), 2u);
  // The upper line has the larger baseline, so the difference is positive.
  EXPECT_NEAR(layout.lines[0].baseline - layout.lines[1].baseline, Font::Get(FontStyle::Normal).LineHeight(40) * 0.85f, 1e-3f);
}

// Balanced lines keep the greedy wrap's number of lines but share the words out evenly, at every
// size best fit may choose.
TEST(TextLayout, BalancedLinesLeaveNoWordAlone) {
  TextSettings s;
  s.fontSize = 46;
  s.alignment = TextAnchor::MiddleCenter;
  const std::string text = "Tap the spike to turn it";
  const float oneLine = MeasureText(text, s).x;
  // Just too narrow for one line: greedy wrapping leaves the last word alone.
  const Rect area{0, 0, oneLine - 10, 200};
  TextLayout greedy, balanced;
  LayoutText(text, s, area, greedy);
  // These two checks guard the setup. If greedy wrapping did not leave a short last line with this
  // font, the balanced result below would prove nothing.
  ASSERT_EQ(greedy.lines.size(), 2u);
  ASSERT_LT(greedy.lines[1].width, greedy.lines[0].width * 0.3f);
  s.balanceLines = true;
  LayoutText(text, s, area, balanced);
  ASSERT_EQ(balanced.lines.size(), 2u);
  EXPECT_TRUE(balanced.fits);
  EXPECT_GT(balanced.lines[1].width, balanced.lines[0].width * 0.6f);
  EXPECT_LE(balanced.width, area.w + 1e-3f);
  std::string joined;
  for (const TextLine& line : balanced.lines) joined += Visible(balanced, line) + "|";
  EXPECT_EQ(joined, "Tapthespike|toturnit|");
  // One line stays one line; a word too long for the width is broken as before.
  LayoutText(text, s, {0, 0, oneLine + 10, 200}, balanced);
  EXPECT_EQ(balanced.lines.size(), 1u);
  LayoutText("Unbreakable", s, {0, 0, 60, 400}, balanced);
  // Only the font size is given, so balancing is off here and this is the plain wrap to compare
  // against.
  LayoutText("Unbreakable", TextSettings{s.fontSize}, {0, 0, 60, 400}, greedy);
  EXPECT_EQ(balanced.lines.size(), greedy.lines.size());
  // Breaking inside a word counts as not fitting, which is also what stops best fit from settling
  // on a size that would split one.
  EXPECT_FALSE(balanced.fits);
}

// Shrinking before wrapping keeps lines broken by hand whole while a size in the range allows it,
// and wraps as before once none does.
TEST(TextLayout, ShrinkBeforeWrapKeepsHandBrokenLinesWhole) {
  TextSettings s;
  s.bestFit = true;
  s.minSize = 40;
  s.maxSize = 56;
  const std::string text = "A ticket stands in for an ad\nand pays at once";
  TextSettings at56 = s;
  at56.fontSize = 56;
  at56.bestFit = false;
  const float longest = MeasureText("A ticket stands in for an ad", at56).x;
  // Too narrow for the longer line at 56, wide enough at 48; tall enough for four lines at 56.
  const Rect area{0, 0, longest * 0.86f, 400};
  TextLayout wrapped, whole;
  LayoutText(text, s, area, wrapped);
  // Without the flag, extra wrapped lines cost nothing while the height holds them, so the largest
  // size wins and the line broken by hand is split again.
  EXPECT_EQ(wrapped.fontSize, 56);
  EXPECT_GT(wrapped.lines.size(), 2u);
  s.shrinkBeforeWrap = true;
  LayoutText(text, s, area, whole);
  EXPECT_EQ(whole.lines.size(), 2u);
  EXPECT_LT(whole.fontSize, 56);
  EXPECT_GE(whole.fontSize, 48);
  EXPECT_TRUE(whole.fits);
  // Too narrow even at the smallest size: wrapped at the largest size that fits, as without it.
  const Rect narrow{0, 0, longest * 0.5f, 400};
  s.shrinkBeforeWrap = false;
  LayoutText(text, s, narrow, wrapped);
  s.shrinkBeforeWrap = true;
  LayoutText(text, s, narrow, whole);
  EXPECT_EQ(whole.fontSize, wrapped.fontSize);
  EXPECT_EQ(whole.lines.size(), wrapped.lines.size());
}

TEST(TextLayout, AlignmentPlacesTheBlock) {
  TextSettings s;
  s.fontSize = 50;
  s.wrap = false;
  // Centred on the origin, from -200 to 200 and -100 to 100, so the middle cases can compare with
  // 0.
  const Rect area{-200, -100, 400, 200};
  TextLayout layout;
  struct Case {
    TextAnchor anchor;
    bool left, right, top, bottom, middleX, middleY;
  };
  const Case cases[] = {{TextAnchor::UpperLeft, true, false, true, false, false, false},
                        {TextAnchor::MiddleCenter, false, false, false, false, true, true},
                        {TextAnchor::LowerRight, false, true, false, true, false, false}};
  const Font& f = Font::Get(FontStyle::Normal);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    s.alignment = c.anchor;
    LayoutText("99", s, area, layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    float x0 = layout.glyphs.front().x, x1 = x0 + layout.lines[0].width;
    // The block runs from the ascent above the baseline to the descent below it. Descent is
    // negative, so adding it moves down.
    float top = layout.lines[0].baseline + f.Ascent(50), bottom = layout.lines[0].baseline + f.Descent(50);
    if (c.left) {
      EXPECT_NEAR(x0, area.x, 1e-3f);
    }
    if (c.right) {
      EXPECT_NEAR(x1, area.x + area.w, 1e-3f);
    }
    if (c.middleX) {
      EXPECT_NEAR((x0 + x1) / 2, 0, 1e-3f);
    }
    if (c.top) {
      EXPECT_NEAR(top, area.y + area.h, 1e-3f);
    }
    if (c.bottom) {
      EXPECT_NEAR(bottom, area.y, 1e-3f);
    }
    if (c.middleY) {
      EXPECT_NEAR((top + bottom) / 2, 0, 1e-3f);
    }
  }
}

// Best fit takes the largest whole size that fits; one size up does not fit.
TEST(TextLayout, BestFitPicksTheLargestSizeThatFits) {
  struct Case {
    const char* text;
    Rect area;
    int min, max;
  };
  const Case cases[] = {
      {"$12,345", {0, 0, 200, 80}, 10, 80},
      {"Tap to place your first trap", {0, 0, 500, 200}, 10, 55},
      {"OK", {0, 0, 1000, 1000}, 10, 55},                       // the ceiling holds
      {"Supercalifragilistic", {0, 0, 100, 300}, 10, 60},        // one long word: no breaking inside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextSettings s;
    s.bestFit = true;
    s.minSize = c.min;
    s.maxSize = c.max;
    TextLayout layout;
    LayoutText(c.text, s, c.area, layout);
    int chosen = static_cast<int>(layout.fontSize);
    EXPECT_TRUE(layout.fits);
    // brute force: every size up to the ceiling
    TextSettings fixed = s;
    fixed.bestFit = false;
    int largest = c.min;
    // Runs through the whole range without stopping at the first size that fails, so the answer
    // does not assume that every size below a fitting one fits too.
    for (int size = c.min; size <= c.max; ++size) {
      fixed.fontSize = static_cast<float>(size);
      TextLayout probe;
      LayoutText(c.text, fixed, c.area, probe);
      if (probe.fits) largest = size;
    }
    EXPECT_EQ(chosen, largest);
    // At the ceiling there is no larger size to try: "OK" stops at 55 although its area could hold
    // far more.
    if (chosen < c.max) {
      fixed.fontSize = static_cast<float>(chosen + 1);
      TextLayout probe;
      LayoutText(c.text, fixed, c.area, probe);
      EXPECT_FALSE(probe.fits);
    }
  }
}

TEST(TextLayout, NothingFitsUsesTheMinimumAndTruncates) {
  TextSettings s;
  s.bestFit = true;
  s.minSize = 30;
  s.maxSize = 60;
  TextLayout layout;
  LayoutText("one two three four five six seven", s, {0, 0, 100, 80}, layout);
  EXPECT_FLOAT_EQ(layout.fontSize, 30);
  EXPECT_FALSE(layout.fits);
  // Text that does not fit even at the minimum is cut, so the reported height stays within the
  // area.
  EXPECT_LE(layout.height, 80 + 1e-3f);
  s.bestFit = false;
  s.fontSize = 0;
  LayoutText("x", s, {0, 0, 100, 80}, layout);
  // The layout still held glyphs from the call before, so a zero size must clear it and not merely
  // return early.
  EXPECT_TRUE(layout.glyphs.empty());
}

TEST(TextComponent, LaysOutInItsRectangleAndFollowsChanges) {
  UiScene s;
  Canvas& canvas = s.MakeCanvas();
  Text& t = s.MakeRect("label", canvas, {0, 0, 400, 100}).gameObject().AddComponent<Text>();
  t.SetText("Level 1");
  t.SetResizeTextForBestFit(true);
  t.SetResizeTextMaxSize(55);
  EXPECT_FLOAT_EQ(t.resolvedFontSize(), 55);
  t.SetText("Level 1 of the very long campaign");
  // No update call stands between the change of text and this read, so asking for the size must
  // itself take the new text into account.
  EXPECT_LT(t.resolvedFontSize(), 55);
  // The preferred width is not limited by the 400 wide rectangle, so a parent can learn how much
  // room the text would like.
  EXPECT_GT(t.preferredWidth(), 400);
  EXPECT_GT(t.preferredHeight(), 40);
}

TEST(TextMesh, AnchorPutsTheBlockAroundTheOrigin) {
  UiScene s;
  TextMesh& m = s.world.CreateGameObject("ghost").AddComponent<TextMesh>();
  m.SetText("-10");
  m.SetFontSize(10);
  m.SetCharacterSize(0.5f);
  // The em is a tenth of font size times character size: 10 * 0.5 / 10 = 0.5.
  EXPECT_FLOAT_EQ(m.emSize(), 0.5f);
  const TextLayout& centred = m.layout();
  ASSERT_EQ(centred.lines.size(), 1u);
  // Copied out before the anchor changes; the checks after SetAnchor ask for the layout again.
  float x0 = centred.glyphs.front().x, x1 = x0 + centred.lines[0].width;
  EXPECT_NEAR(x0 + x1, 0, 1e-4f);
  m.SetAnchor(TextAnchor::LowerLeft);
  EXPECT_NEAR(m.layout().glyphs.front().x, 0, 1e-4f);
  // The bottom of the block, not the baseline, rests on the origin, so the baseline sits above it
  // by the size of the descent.
  EXPECT_NEAR(m.layout().lines[0].baseline + Font::Get(FontStyle::Normal).Descent(0.5f), 0, 1e-4f);
}

}  // namespace
