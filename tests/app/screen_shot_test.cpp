// The Main screen as a person sees it: the built-in player plays a few seconds in a real window
// under Xvfb and the pictures are read back on the phone and the tablet profiles. The checks look
// for shapes where they belong (the money counter at the top right, whole trap cards in the row,
// the field's slots on a building wall, traps in the slots, chibis among them) rather than for
// colours anywhere on the screen, so that a broken screen fails while small layout moves pass.
// Skipped where xvfb-run or a GL context is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/run_game.h"

namespace {

namespace fs = std::filesystem;

using Test = std::function<bool(const unsigned char*)>;

struct Run {
  int from, to;  // pixels [from, to)
  int length() const { return to - from; }
};

// A box of the picture in pixels.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct Picture : app_test::Picture {
  const unsigned char* Pixel(int x, int y) const { return &rgb[static_cast<size_t>((y * w + x) * 3)]; }
  Box Fractions(double x0, double y0, double x1, double y1) const {
    return {static_cast<int>(x0 * w), static_cast<int>(y0 * h), static_cast<int>(x1 * w), static_cast<int>(y1 * h)};
  }
  // Pixels of the box that pass, every second one counted in each direction.
  int Count(Box b, const Test& test) const {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(h, b.y1); y += 2)
      for (int x = std::max(0, b.x0); x < std::min(w, b.x1); x += 2) n += test(Pixel(x, y));
    return n;
  }
  double Share(Box b, const Test& test) const {
    const int all = std::max(1, ((b.y1 - b.y0 + 1) / 2) * ((b.x1 - b.x0 + 1) / 2));
    return static_cast<double>(Count(b, test)) / all;
  }
  // Unbroken stretches of passing pixels along row y.
  std::vector<Run> Runs(int y, const Test& test) const {
    std::vector<Run> runs;
    int start = -1;
    for (int x = 0; x <= w; ++x) {
      const bool in = x < w && test(Pixel(x, y));
      if (in && start < 0) start = x;
      if (!in && start >= 0) {
        runs.push_back({start, x});
        start = -1;
      }
    }
    return runs;
  }
};

int Luma(const unsigned char* p) { return (p[0] * 3 + p[1] * 6 + p[2]) / 10; }
// Money gold (#FFC83D), and the navy of the panel it sits on.
bool Gold(const unsigned char* p) { return p[0] > 220 && p[1] > 170 && p[1] < 225 && p[2] < 110; }
bool Navy(const unsigned char* p) { return p[0] < 70 && p[1] < 80 && p[2] < 110 && p[2] > p[0] + 15; }
// The trap cards' price strips: navy, or faded towards grey on a card the player cannot pay for.
bool Strip(const unsigned char* p) {
  return p[0] < 160 && p[2] >= p[0] && p[2] - p[0] < 70 && std::abs(p[0] - p[1]) < 25;
}
// The field's slots: dark and warm, set into a light wall.
bool Slot(const unsigned char* p) { return Luma(p) < 125 && p[0] > 60 && p[0] > p[2] + 20 && p[0] >= p[1]; }
// The building's wall: light and warm or neutral (bricks, mortar, panels), neither sky nor grass.
bool Wall(const unsigned char* p) {
  return Luma(p) > 120 && p[0] + 12 >= p[2] && p[1] + 12 >= p[2] && p[1] < p[0] + 20;
}
// The chibis' wave green, greener than any hill or lawn of the level, and the traps' blue.
bool ChibiGreen(const unsigned char* p) { return p[1] > 140 && p[1] > p[0] + 75 && p[1] > p[2] + 60; }
bool TrapBlue(const unsigned char* p) { return p[2] > 150 && p[2] > p[0] + 90 && p[2] > p[1] + 40; }

// The grid of slots: the rows that cross at least three slots, and the box they span.
Box FieldSlots(const Picture& pic) {
  Box box{pic.w, pic.h, 0, 0};
  int rows = 0;
  for (int y = pic.h / 20; y < pic.h * 3 / 4; y += 2) {
    std::vector<Run> slots;
    for (Run r : pic.Runs(y, Slot))
      if (r.length() > pic.w * 0.065 && r.length() < pic.w * 0.2) slots.push_back(r);
    if (slots.size() < 3) continue;
    ++rows;
    box.x0 = std::min(box.x0, slots.front().from);
    box.x1 = std::max(box.x1, slots.back().to);
    box.y0 = std::min(box.y0, y);
    box.y1 = std::max(box.y1, y);
  }
  // A grid of several rows of slots, not a stray line of dark pixels.
  return rows * 2 > pic.h / 10 ? box : Box{};
}

// The row of trap cards, read along the line through their price strips: how many strips run
// the width of a whole card, and how many are cut somewhere between a peek and a whole card.
struct CardRow {
  int whole = 0;
  int cut = 0;
};
CardRow TrapCards(const Picture& pic) {
  CardRow best;
  for (int y = pic.h * 3 / 5; y < pic.h; y += 2) {
    CardRow row;
    for (Run r : pic.Runs(y, Strip)) {
      if (r.length() >= pic.w * 0.15 && r.length() <= pic.w * 0.4) ++row.whole;
      else if (r.length() > pic.w * 0.025 && r.length() < pic.w * 0.15) ++row.cut;
    }
    if (row.whole > best.whole || (row.whole == best.whole && row.cut < best.cut)) best = row;
  }
  return best;
}

struct Device {
  const char* name;
  int wholeCards;
};
void PrintTo(const Device& d, std::ostream* os) { *os << d.name; }

fs::path Shot(const fs::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return dir / "shots" / name;
}

// The built-in player's run to `frames` in a window under Xvfb, with a picture every `every`
// frames from `drawFrom` on (the frames before it run headless); the program's exit status.
int PlayInWindow(const char* xvfb, const fs::path& dir, const char* device, int frames, int every,
                 const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {xvfb, "-a", "-s", "-screen 0 1600x2400x24", app_test::GamePath(), "--bot",
                                   "--device", device, "--frames", std::to_string(frames), "--manual-clock", "--seed",
                                   "1", "--screenshot", (dir / "shots").string(), "--screenshot-every",
                                   std::to_string(every), "--data-dir", (dir / "data").string()};
  args.insert(args.end(), more.begin(), more.end());
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  return app_test::RunProgram(args);
}

// What a person must see on the Main screen after some play.
void ExpectMainScreen(const Picture& last, int wholeCards) {
  // The gold amount on its navy counter at the top right, and no gold at the top left.
  const Box topRight = last.Fractions(0.55, 0.0, 1.0, 0.08), topLeft = last.Fractions(0.0, 0.0, 0.45, 0.08);
  EXPECT_GT(last.Count(topRight, Gold), 150) << "the money counter, top right";
  EXPECT_GT(last.Share(topRight, Navy), 0.3) << "its navy panel";
  EXPECT_LT(last.Count(topLeft, Gold), 20) << "the level label is not gold";

  const CardRow cards = TrapCards(last);
  EXPECT_EQ(cards.whole, wholeCards) << "whole trap cards in the row";
  EXPECT_EQ(cards.cut, 0) << "no card cut through the middle";

  const Box slots = FieldSlots(last);
  ASSERT_FALSE(slots.empty()) << "the field's grid of slots";
  EXPECT_GT(slots.x1 - slots.x0, last.w / 4) << "three columns of slots";
  const Box wallBeside{slots.x1 + last.w / 40, slots.y0, slots.x1 + last.w / 10, slots.y1};
  EXPECT_GT(last.Share(wallBeside, Wall), 0.8) << "the building's wall beside the slots";
  EXPECT_GT(last.Count(slots, TrapBlue), 150) << "traps placed in the slots";
}

class ScreenShotTest : public ::testing::TestWithParam<Device> {};

TEST_P(ScreenShotTest, MainScreenShowsMoneyCardsBuildingTrapsAndChibisWhereTheyBelong) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const Device device = GetParam();
  fs::path dir = fs::temp_directory_path() / (std::string("trapfall-screen-") + device.name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  constexpr int kFrames = 1500, kEvery = 300;
  ASSERT_EQ(PlayInWindow(xvfb, dir, device.name, kFrames, kEvery), 0);
  auto shot = [&](int frame) { return Shot(dir, frame); };
  if (!fs::exists(shot(kFrames))) GTEST_SKIP() << "no GL window could be opened here";

  Picture last;
  ASSERT_TRUE(last.Load(shot(kFrames)));
  ExpectMainScreen(last, device.wholeCards);

  // Chibis on the route or falling through the field in at least one of the pictures of the run.
  int chibis = 0;
  for (int frame = kEvery * 2; frame <= kFrames; frame += kEvery) {
    Picture pic;
    if (!pic.Load(shot(frame))) continue;
    const Box field = FieldSlots(pic);
    if (field.empty()) continue;
    const Box around{field.x0 - pic.w / 8, field.y0 - pic.h / 12, field.x1 + pic.w / 50, field.y1 + pic.h / 10};
    chibis = std::max(chibis, pic.Count(around, ChibiGreen));
  }
  EXPECT_GT(chibis, 30) << "a chibi on the field";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenShotTest, ::testing::Values(Device{"phone", 3}, Device{"tablet", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A phone's OpenGL ES draws the Main screen as desktop OpenGL does: the same moment of the same run
// drawn once with each context. Both use one rasteriser here, so only the shading language
// differs; a channel may differ by rounding, and 2 % of its range (5 of 255) is less than a
// person sees. The frames before the pictures run headless, so that two runs cost little more
// than one picture each.
TEST(ScreenShotProfiles, OpenGlEsDrawsTheMainScreenAsDesktopOpenGlDoes) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  constexpr int kFrames = 1500, kDrawFrom = 1490;
  Picture pictures[2];
  const char* profiles[] = {"desktop", "es"};
  std::vector<fs::path> dirs;
  for (int i = 0; i < 2; ++i) {
    dirs.push_back(fs::temp_directory_path() /
                   (std::string("trapfall-screen-") + profiles[i] + "-" + std::to_string(::getpid())));
    fs::remove_all(dirs.back());
    ASSERT_EQ(PlayInWindow(xvfb, dirs.back(), "phone", kFrames, 10,
                           {"--gl", profiles[i], "--draw-from", std::to_string(kDrawFrom)}),
              0);
    if (!fs::exists(Shot(dirs.back(), kFrames))) GTEST_SKIP() << "no " << profiles[i] << " OpenGL window here";
    ASSERT_TRUE(pictures[i].Load(Shot(dirs.back(), kFrames)));
  }
  const Picture& desktop = pictures[0];
  const Picture& es = pictures[1];
  ExpectMainScreen(es, 3);
  ASSERT_EQ(desktop.w, es.w);
  ASSERT_EQ(desktop.h, es.h);
  int worst = 0;
  size_t off = 0;
  for (size_t i = 0; i < es.rgb.size(); ++i) {
    const int d = std::abs(desktop.rgb[i] - es.rgb[i]);
    worst = std::max(worst, d);
    off += d > 5;
  }
  EXPECT_EQ(off, 0u) << "channels further apart than 2 %; the worst by " << worst;
  for (const fs::path& dir : dirs) fs::remove_all(dir);
}

}  // namespace
