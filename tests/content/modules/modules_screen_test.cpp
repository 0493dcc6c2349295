// The module controls on the shipped Main screen: where they sit on every device, and every
// shipped language on the screen, in the settings panel and in the shop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"
#include "framework/Scripts/PrefManager.h"
#include "framework/SettingModule/TandrelSettingsPanel.h"
#include "game/Scripts/Grid/CellController.h"
#include "modules/CrossPromo/CrossPromoController.h"
#include "modules/Shop/ShopManager.h"
#include "modules/Shop/ShopMoney.h"
#include "content/shipped_world.h"

namespace fs = std::filesystem;

namespace {

// The fixture starts with no world: each test calls Open first, and the loops call it again for
// the next device or language. The other helpers use the world unchecked.
class ModulesScreenTest : public ::testing::Test {
 protected:
  // The old world is destroyed before the static action hub is cleared, and the hub is cleared
  // before the new scene loads, so handlers of one scene do not carry over into the next.
  void Open(const std::string& device, const std::string& language = "English") {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
    world = content_test::ShippedWorld(device, language);
    world->LoadSceneNow("Main");
    world->StepFrames(2);
  }
  // Same order as in Open: the world goes first, then the static hub, which would otherwise
  // outlive this test.
  ~ModulesScreenTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  // Null means either that no object of that name was found or that it has no RectTransform. Calls
  // that dereference the result directly rely on the shipped scene having both.
  engine::RectTransform* Named(const std::string& name) {
    engine::GameObject* go = world->Find(name);
    return go ? go->GetComponent<engine::RectTransform>() : nullptr;
  }
  // The centre is read once, before the frames run. The 30 frames then let the press and whatever
  // it opens or closes play out before the caller checks the result.
  void Tap(engine::RectTransform& rect) {
    engine::InputSystem::Of(*world)->scripted().TapNow(engine::ScreenCenter(rect), 2);
    world->StepFrames(30);
  }
  // Every text on screen is drawn from glyphs the font has, at a readable size; every control
  // takes a finger.
  void ExpectEveryGlyphDrawn(const std::string& where) {
    // ScreenRect is in screen pixels. Dividing by the canvas scale brings it back to canvas units,
    // so one limit holds on every device: at a scale of 0.5, a button 65 pixels high counts as
    // 130.
    const float scale = world->Find("Canvas")->GetComponent<engine::Canvas>()->scaleFactor();
    for (auto* button : world->FindObjectsOfType<engine::Button>()) {
      const engine::Rect r = button->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
      // The smaller side decides, so a wide but flat button fails. Half a unit is allowed for
      // rounding.
      EXPECT_GE(std::min(r.w, r.h) / scale, 130 - 0.5f) << where << ": " << button->gameObject().name();
    }
    for (engine::Text* text : world->FindObjectsOfType<engine::Text>()) {
      if (!text->text().empty()) {
        EXPECT_GE(text->resolvedFontSize(), 40 - 0.01f) << where << ": \"" << text->text() << "\"";
      }
      const engine::Font& font = engine::Font::Get(text->fontStyle());
      const std::string& s = text->text();
      // The loop has no increment of its own: Next moves i past the whole character, which may be
      // several bytes long. The continue below is safe for the same reason.
      for (size_t i = 0; i < s.size();) {
        const uint32_t c = engine::utf8::Next(s, i);
        // A line break and a space draw nothing, so the font needs no glyph for them.
        if (c == '\n' || c == ' ') continue;
        // Index 0 is the font's missing glyph. The message prints the code point in hexadecimal.
        EXPECT_NE(font.GlyphIndex(c), 0) << where << ": U+" << std::hex << c << " of \"" << s << "\"";
      }
    }
  }

  std::unique_ptr<engine::World> world;
};

// Strict comparisons let rectangles share an edge: one from x 0 to 10 and one starting at x 10 do
// not overlap, since 10 < 10 is false.
bool Overlap(engine::Rect a, engine::Rect b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(ModulesScreenTest, ButtonsAndCardClearOfTheFieldAndEachOther) {
  for (const char* device : {"phone", "tall", "tablet"}) {
    Open(device);
    SCOPED_TRACE(device);
    auto* promo = CrossPromoController::instance();
    ASSERT_NE(promo, nullptr);
    engine::RectTransform* card = promo->cardGO.Get();
    // The card is put straight at its shown place, keeping its height, and no frame runs before it
    // is measured. There it takes up room beside the other controls.
    card->SetAnchoredPosition({CrossPromoController::kShownX, card->anchoredPosition().y});
    std::vector<std::pair<std::string, engine::Rect>> controls;
    for (const char* name : {"Settings Button", "Ticket Count", "Shop Button", "Level", "Money"}) {
      engine::RectTransform* rect = Named(name);
      ASSERT_NE(rect, nullptr) << name;
      controls.emplace_back(name, rect->ScreenRect());
    }
    controls.emplace_back("Card", card->ScreenRect());
    const engine::ScreenProfile& screen = world->screen();
    // Starting j after i compares each pair once: six controls make 15 pairs.
    for (size_t i = 0; i < controls.size(); ++i) {
      const engine::Rect r = controls[i].second;
      // Screen y grows upwards, so r.y is the bottom edge and r.y + r.h the top one. These two
      // checks cover the left and top limits of the safe area.
      EXPECT_GE(r.x, screen.safeArea.x - 0.5f) << controls[i].first;
      EXPECT_LE(r.y + r.h, screen.safeArea.y + screen.safeArea.h + 0.5f) << controls[i].first;
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(Overlap(r, controls[j].second)) << controls[i].first << " and " << controls[j].first;
    }
    // The field's cells, as the camera shows them when play starts.
    engine::Camera* camera = engine::Camera::main(*world);
    // A cell counts as the single point its position projects to, not as its whole square.
    for (CellController* cell : world->FindObjectsOfType<CellController>()) {
      const engine::Vec3 p = camera->WorldToScreenPoint(cell->transform().position());
      for (const auto& [name, rect] : controls)
        EXPECT_FALSE(p.x >= rect.x && p.x <= rect.x + rect.w && p.y >= rect.y && p.y <= rect.y + rect.h)
            << name << " over cell " << cell->GridId();
    }
    // The bottom of the screen belongs to the trap buttons and the banner.
    for (const auto& [name, rect] : controls) EXPECT_GT(rect.y, screen.height * 0.35f) << name;
  }
}

TEST_F(ModulesScreenTest, EveryShippedLanguageOnTheScreenInSettingsAndShop) {
  // The list comes from the folder, so a newly shipped language is tested without a change here.
  // The file name without its extension must equal the name the language reports for itself.
  std::vector<std::string> languages;
  for (const auto& entry : fs::directory_iterator(fs::path(TRAPFALL_SOURCE_DIR) / "resources/Languages"))
    languages.push_back(entry.path().stem().string());
  // Without this, an empty folder would let the loop below pass with nothing checked.
  ASSERT_GE(languages.size(), 3u);
  for (const std::string& language : languages) {
    Open("phone", language);
    SCOPED_TRACE(language);
    Tandrel::LanguageInitializer* texts = Tandrel::LanguageInitializer::Instance();
    ASSERT_NE(texts->ActiveLanguage(), nullptr);
    EXPECT_EQ(texts->ActiveLanguage()->Language(), language);
    // Takes the first Text found under the named object. A missing object or text gives "(none)",
    // so the comparison fails with a readable message instead of a crash.
    auto caption = [&](const std::string& parent) {
      engine::RectTransform* rect = Named(parent);
      engine::Text* text = rect ? rect->gameObject().GetComponentInChildren<engine::Text>() : nullptr;
      return text ? text->text() : std::string("(none)");
    };
    // The escaped bytes are one UTF-8 character and a space follows it; only the words after them
    // are translated.
    EXPECT_EQ(caption("PlayButton"), "\xE2\x96\xB6 " + texts->Text(Tandrel::TextName::PLAY_TEXT));
    EXPECT_EQ(caption("Shop Button"), texts->Text(Tandrel::TextName::SHOP));
    ExpectEveryGlyphDrawn("Main screen");

    Tap(*Named("Settings Button"));
    auto* settings = world->FindObjectOfType<Tandrel::TandrelSettingsPanel>();
    ASSERT_TRUE(settings && settings->IsOpen());
    EXPECT_EQ(caption("Settings Panel"), texts->Text(Tandrel::TextName::SETTINGS_TEXT));
    ExpectEveryGlyphDrawn("settings");
    Tap(*Named("Language Button"));
    const std::string next = texts->ActiveLanguage()->Language();
    EXPECT_NE(next, language) << "the language button goes on to the next language";
    EXPECT_EQ(caption("Settings Panel"), texts->Text(Tandrel::TextName::SETTINGS_TEXT));
    EXPECT_EQ(caption("PlayButton"), "\xE2\x96\xB6 " + texts->Text(Tandrel::TextName::PLAY_TEXT)) << "live, also behind the panel";
    // The tap above moved the active language on. The preference is overwritten and the active
    // language worked out anew before the shop is looked at.
    world->prefs().SetString(Tandrel::LanguageInitializer::PREF_SELECTED_LANGUAGE, "");
    texts->UpdateActiveLanguage();
    Tap(*Named("Close Button"));
    EXPECT_FALSE(settings->IsOpen());

    Tap(*Named("Shop Button"));
    ShopManager* shop = ShopManager::Instance();
    ASSERT_TRUE(shop && shop->IsOpen());
    Tap(*Named("Tab Ticket"));
    ExpectEveryGlyphDrawn("shop");
    Tap(*Named("Exit Button"));
    EXPECT_FALSE(shop->IsOpen());
    // Both the settings panel and the shop have been opened and closed by now, so a freeze that
    // either one kept would show here.
    EXPECT_EQ(world->time().timeScale, 1) << "every freeze given back";
  }
}

// The dollar sign of the shop's money area spins about its upright axis: it turns in place,
// on every device, and never leaves the area nor the screen.
TEST_F(ModulesScreenTest, TheShopsSpinningDollarStaysInItsMoneyArea) {
  for (const char* device : {"phone", "tall", "tablet"}) {
    Open(device);
    SCOPED_TRACE(device);
    Tap(*Named("Shop Button"));
    ASSERT_TRUE(ShopManager::Instance() && ShopManager::Instance()->IsOpen());
    auto* money = world->FindObjectOfType<ShopMoneyTopArea>();
    ASSERT_NE(money, nullptr);
    engine::RectTransform* dollar = money->dollarGO->GetComponent<engine::RectTransform>();
    const engine::Rect area = dollar->transform().parent()->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    // Taken before the turning is followed, so that every later frame is compared with the same
    // starting point.
    const float middle = engine::ScreenCenter(*dollar).x;
    // A whole turn takes a second and a half.
    for (int frame = 0; frame < 95; ++frame) {
      world->StepFrames(1);
      const engine::Rect r = dollar->ScreenRect();
      EXPECT_GE(r.x, area.x - 0.5f) << "frame " << frame;
      EXPECT_LE(r.x + r.w, area.x + area.w + 0.5f) << "frame " << frame;
      // The width may change as the sign turns, but its centre must not wander by more than half a
      // pixel.
      EXPECT_NEAR(engine::ScreenCenter(*dollar).x, middle, 0.5f) << "frame " << frame;
    }
  }
}

}  // namespace
