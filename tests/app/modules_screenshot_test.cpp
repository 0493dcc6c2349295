// The settings panel, the shop and the cross-promotion card as a person sees them: the built-in
// player opens the panels in a real window under Xvfb while a backend's remote configuration lets
// the card in at once, and the pictures taken while each is up are read back, on the phone in
// English and on the tablet in French. Skipped where xvfb-run or a GL context is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/run_game.h"
#include "engine/platform/prefs_store.h"

namespace {

namespace fs = std::filesystem;

using app_test::Picture;

bool Near(const unsigned char* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 18 && std::abs(p[1] - g) < 18 && std::abs(p[2] - b) < 18;
}
bool Cream(const unsigned char* p) { return Near(p, 0xFF, 0xF8, 0xE7); }
bool SwitchGreen(const unsigned char* p) { return Near(p, 0x3C, 0xCB, 0x5A); }
// The shop's sky, on its way from blue to the money tab's green, and its pale tab box.
bool ShopSky(const unsigned char* p) { return p[0] > 0x78 && p[0] < 0xA8 && p[1] > 0xC0 && p[2] > 0xA0; }
bool Pale(const unsigned char* p) { return p[0] > 225 && p[1] > 235 && p[2] > 225; }
bool VideoNight(const unsigned char* p) { return p[0] < 40 && p[1] < 40 && p[2] < 70; }
bool Gold(const unsigned char* p) { return p[0] > 220 && p[1] > 170 && p[1] < 225 && p[2] < 110; }

// The first picture of the run taken `settle` frames after the trace line `open` and before the
// line `close` or, when given, `cover` (something drawn over it); lines are (event, key, value).
using Line = std::tuple<std::string, std::string, std::string>;
int FrameInside(const fs::path& trace, const Line& open, const Line& close, const std::optional<Line>& cover,
                int every, int settle) {
  std::ifstream in(trace);
  std::string text;
  int opened = -1;
  auto is = [](const nlohmann::json& j, const Line& l) {
    const auto& [event, key, value] = l;
    if (j.value("event", "") != event || !j.contains(key)) return false;
    return (j[key].is_string() ? j[key].get<std::string>() : j[key].dump()) == value;
  };
  while (std::getline(in, text)) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) continue;
    const int frame = j.value("frame", 0);
    if (opened < 0 && is(j, open)) opened = frame;
    else if (opened >= 0 && (is(j, close) || (cover && is(j, *cover)))) {
      const int shot = ((opened + settle) / every + 1) * every;
      return shot < frame ? shot : -1;
    }
  }
  return -1;
}

class ModulesScreenShotTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ModulesScreenShotTest, SettingsAndShopInTheLanguageOfTheDevice) {
  const char* xvfb = app_test::XvfbRun();
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
  const auto [device, language] = GetParam();
  const fs::path dir = fs::temp_directory_path() / (std::string("trapfall-modules-") + device + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  {
    // A player past the tutorial, so that the built-in player soon looks at the settings and the shop.
    engine::PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(dir / "data" / "prefs.sqlite"));
    prefs.SetInt("has_tutorial", 1);
    ASSERT_TRUE(prefs.Commit());
  }
  app_test::CopyBackend(dir / "backend", {{"cross_promo_activation_level", "0"}, {"cross_promo_cooldown", "3"}});
  app_test::Backend backend(dir / "backend", dir / "backend.txt");
  ASSERT_FALSE(backend.url().empty()) << app_test::ReadFile(dir / "backend.txt");
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  constexpr int kFrames = 900, kEvery = 20;
  const int rc = app_test::RunProgram({xvfb, "-a", "-s", "-screen 0 1600x2400x24", app_test::GamePath(), "--bot",
                                       "--backend", backend.url(), "--device", device, "--lang", language,
                                       "--frames", std::to_string(kFrames),
                                       "--manual-clock", "--seed", "1", "--screenshot", (dir / "shots").string(),
                                       "--screenshot-every", std::to_string(kEvery), "--data-dir",
                                       (dir / "data").string(), "--trace", (dir / "trace.jsonl").string()},
                                      dir / "stdout.txt");
  ASSERT_EQ(rc, 0);
  auto shot = [&](int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return dir / "shots" / name;
  };
  if (!fs::exists(shot(kFrames))) GTEST_SKIP() << "no GL window could be opened here";

  // The card, its slide over, before the settings come up.
  const int cardFrame = FrameInside(dir / "trace.jsonl", {"cross_promo", "phase", "shown"},
                                    {"settings", "state", "open"}, std::nullopt, kEvery, 16);
  ASSERT_GT(cardFrame, 0) << "the card came in";
  Picture card;
  ASSERT_TRUE(card.Load(shot(cardFrame)));
  EXPECT_GT(card.Share(0.0, 0.18, 0.2, 0.40, Cream), 0.1) << "the card at the left edge";
  EXPECT_GT(card.Share(0.0, 0.18, 0.2, 0.40, VideoNight), 0.1) << "its video's night sky";

  const int settingsFrame = FrameInside(dir / "trace.jsonl", {"settings", "state", "open"},
                                        {"settings", "state", "closed"}, std::nullopt, kEvery, 30);
  ASSERT_GT(settingsFrame, 0) << "the built-in player opened and closed the settings";
  Picture settings;
  ASSERT_TRUE(settings.Load(shot(settingsFrame)));
  EXPECT_GT(settings.Share(0.2, 0.25, 0.8, 0.75, Cream), 0.4) << "the panel in the middle";
  EXPECT_GT(settings.Share(0.6, 0.25, 0.9, 0.75, SwitchGreen), 0.03) << "switches that are on";

  // Before the rewarded ad the player asks for covers it.
  const int shopFrame = FrameInside(dir / "trace.jsonl", {"shop", "phase", "opened"}, {"shop", "phase", "closed"},
                                    Line{"ad", "phase", "shown"}, kEvery, 8);
  ASSERT_GT(shopFrame, 0) << "the built-in player opened the shop";
  Picture shop;
  ASSERT_TRUE(shop.Load(shot(shopFrame)));
  EXPECT_GT(shop.Share(0.0, 0.3, 0.03, 0.7, ShopSky), 0.8) << "the sky beside the tab box";
  EXPECT_GT(shop.Share(0.1, 0.3, 0.9, 0.4, Pale), 0.6) << "the tab box over the field";
  EXPECT_GT(shop.Share(0.1, 0.3, 0.9, 0.7, Gold), 0.01) << "the gift of money";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Devices, ModulesScreenShotTest,
                         ::testing::Values(std::make_pair("phone", "English"), std::make_pair("tablet", "French")),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
