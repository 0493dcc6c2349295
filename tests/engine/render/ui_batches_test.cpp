// How the interface's triangles reach the GL backend: invisible ones dropped, the rest in runs of
// one shade in their order; and the screen bands that opaque interface rectangles hide.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ui_batches.h"

using namespace engine;

namespace {

// A rectangle as the interface lists one: the fan (a, b, c), (a, c, d) over its corners.
void AddRect(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, Color color, float textured = 0) {
  const Vec2 a{x0, y0}, b{x0, y1}, c{x1, y1}, d{x1, y0};
  for (Vec2 p : {a, b, c, a, c, d}) out.push_back({p, {0, 0}, color, textured});
}

const Color kOpaque{1, 0, 0, 1}, kHalf{0, 1, 0, 0.5f}, kClear{0, 0, 1, 0};

TEST(UiBatches, InvisibleTrianglesAreLeftOutAndNeighboursOfOneShadeShareARun) {
  std::vector<UiVertex> v;
  AddRect(v, 0, 0, 10, 10, kHalf);            // flat, blended
  AddRect(v, 0, 0, 10, 10, kClear);           // an invisible hit area: dropped
  AddRect(v, 0, 0, 10, 10, kHalf);            // flat and blended again: joins the first run
  AddRect(v, 0, 0, 10, 10, kOpaque);          // opaque flat: drawn without blending
  AddRect(v, 0, 0, 10, 10, kOpaque, 1);       // text, always blended
  AddRect(v, 0, 0, 10, 10, kClear, 1);        // invisible text: dropped
  AddRect(v, 0, 0, 10, 10, kOpaque, 2);       // picture
  AddRect(v, 0, 0, 10, 10, kOpaque, 3);       // greyed picture
  AddRect(v, 0, 0, 10, 10, kOpaque);          // flat
  // One corner still shows: the triangle stays.
  v.push_back({{0, 0}, {}, kClear, 0});
  v.push_back({{5, 5}, {}, kClear, 0});
  v.push_back({{9, 0}, {}, {1, 1, 1, 0.2f}, 0});
  UiBatches batches;
  batches.Build(v.data(), v.size());
  const std::vector<UiRun>& runs = batches.runs();
  ASSERT_EQ(runs.size(), 7u);
  const UiShade shades[] = {UiShade::Flat,        UiShade::Flat, UiShade::Font, UiShade::Picture,
                            UiShade::GreyPicture, UiShade::Flat, UiShade::Flat};
  const bool blends[] = {true, false, true, true, true, false, true};
  const uint32_t counts[] = {12, 6, 6, 6, 6, 6, 3};
  uint32_t first = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].shade, shades[i]);
    EXPECT_EQ(runs[i].blend, blends[i]);
    EXPECT_EQ(runs[i].first, first);
    EXPECT_EQ(runs[i].count, counts[i]);
    first += runs[i].count;
  }
  ASSERT_EQ(batches.vertices().size(), first);
  // Kept in their order: the opaque rectangle follows the two half-transparent ones.
  EXPECT_EQ(batches.vertices()[12].color.a, 1.0f);
  // Built again, nothing is left of the last frame.
  batches.Build(v.data(), 6);
  EXPECT_EQ(batches.runs().size(), 1u);
  EXPECT_EQ(batches.vertices().size(), 6u);
}

TEST(UiBatches, OpaqueBandsAreTheFullWidthRectanglesAtTheEdges) {
  constexpr float kW = 1080, kH = 1920;
  struct Case {
    const char* what;
    std::vector<UiVertex> vertices;
    float bottom, top;
  };
  auto rects = [](std::initializer_list<std::array<float, 5>> list) {
    std::vector<UiVertex> v;
    for (const auto& r : list) AddRect(v, r[0], r[1], r[2], r[3], r[4] == 1 ? kOpaque : r[4] == 0.5f ? kHalf : kOpaque,
                                       r[4] == 2 ? 1.0f : 0.0f);
    return v;
  };
  std::vector<UiVertex> fan = rects({{0, 0, kW, 300, 1}});
  std::swap(fan[1], fan[2]);  // not the fan of a rectangle any more
  const Case cases[] = {
      {"a banner and the row above it, the row listed first", rects({{0, 150, kW, 500, 1}, {0, 0, kW, 150, 1}}), 500, 0},
      {"a top bar reaching past the screen", rects({{-10, 1800, kW + 10, 1930, 1}}), 0, 120},
      {"a gap between two strips stops the band", rects({{0, 0, kW, 100, 1}, {0, 120, kW, 400, 1}}), 100, 0},
      {"narrower than the screen", rects({{5, 0, kW, 300, 1}}), 0, 0},
      {"half transparent", rects({{0, 0, kW, 300, 0.5f}}), 0, 0},
      {"text colour over the atlas", rects({{0, 0, kW, 300, 2}}), 0, 0},
      {"a triangle pair that is no rectangle", fan, 0, 0},
      {"the whole screen", rects({{0, 0, kW, kH, 1}}), kH, 0},
      {"nothing", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CoveredBands bands = OpaqueBands(c.vertices.data(), c.vertices.size(), kW, kH);
    EXPECT_FLOAT_EQ(bands.bottom, c.bottom);
    EXPECT_FLOAT_EQ(bands.top, c.top);
  }
}

}  // namespace
