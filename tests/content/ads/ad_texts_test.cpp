// The coffee break, the ad break bar, the stand-in network's ads and their notices speak the
// player's language: every shipped language fits them on every device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/CoffeeBreak/CoffeeBreakRWButton.h"
#include "ads/CoffeeBreakLoadingBar/CoffeeBreakLoadingBar.h"
#include "ads/Scripts/MediationManager.h"
#include "ads/Scripts/PublishingLink.h"
#include "engine/core/world.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"
#include "sdk/NetworkConnection/NetworkErrorPanel.h"
#include "services/http/http_client.h"
#include "content/shipped_world.h"
#include "content/shown_text.h"

namespace fs = std::filesystem;

namespace {

using Tandrel::ActionManager;
using Tandrel::TextName;

// Read from the source tree, so a language file added there is tested without a change here.
const fs::path kLanguages = fs::path(TRAPFALL_SOURCE_DIR) / "resources/Languages";

// Holds one running world at a time. Open replaces it for a device and a language, Show and Named
// bring hidden panels up without playing towards them, and Label finds the text that ExpectShown
// then checks against the language's own wording.
class AdTextsTest : public ::testing::Test {
 protected:
  // The order matters. ActionManager's listeners are static and outlive a world, so they are
  // cleared once the old world is gone and before the next registers its own. Otherwise a listener
  // from the last combination would still be called, although the list it writes to no longer
  // exists.
  void Open(const std::string& device, const std::string& language) {
    world.reset();
    ActionManager::ClearActionManagerData();
    world = content_test::ShippedWorld(device, language);
    world->LoadSceneNow("Main");
    world->StepFrames(1);
  }
  ~AdTextsTest() override {
    world.reset();
    ActionManager::ClearActionManagerData();
  }
  // Searches inactive objects too, since most panels start hidden. It returns the first match, or
  // null, and sees only objects that have a RectTransform.
  engine::GameObject* Named(const std::string& name) {
    for (engine::RectTransform* rect : world->FindObjectsOfType<engine::RectTransform>(true))
      if (rect->gameObject().name() == name) return &rect->gameObject();
    return nullptr;
  }
  // An unknown name is passed over here and shows up later as a missing label. The frame at the
  // end lets the newly shown objects update before they are measured.
  void Show(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      if (engine::GameObject* go = Named(name)) go->SetActive(true);
    world->StepFrames(1);
  }
  // The label at `path` ("Tap/Caption") below `parent`.
  engine::Text* Label(const std::string& parent, const std::string& path) {
    engine::GameObject* go = Named(parent);
    engine::Transform* at = go ? &go->transform() : nullptr;
    // Goes down one path piece at a time. For "Tap/Caption" it takes 0 to 3, then 4 to 11, and
    // ends with `from` at 12, past the length of 11. A piece that is not found makes `at` null and
    // ends the walk.
    for (size_t from = 0; at && from <= path.size();) {
      // find gives npos for the last piece, which is cut back to the end of the path.
      const size_t to = std::min(path.find('/', from), path.size());
      at = at->Find(path.substr(from, to - from));
      from = to + 1;
    }
    return at ? at->gameObject().GetComponent<engine::Text>() : nullptr;
  }
  static std::string Text(TextName name) { return Tandrel::Localized(name); }
  // A translation that has lost its "{0}" makes replace throw, so the test fails instead of
  // passing a text without its number.
  static std::string Filled(TextName name, const std::string& value) {
    std::string text = Text(name);
    text.replace(text.find("{0}"), 3, value);
    return text;
  }

  std::unique_ptr<engine::World> world;
};

// Gives `smallest` a default, so only the labels held to another limit have to name one.
void ExpectShown(engine::Text* label, const std::string& expected, const std::string& where, float smallest = 36) {
  content_test::ExpectShown(label, expected, where, smallest);
}

TEST_F(AdTextsTest, EveryShippedLanguageFitsTheCoffeeBreakTheAdsAndTheirNoticesOnEveryDevice) {
  int languages = 0;
  for (const auto& entry : fs::directory_iterator(kLanguages)) {
    const std::string language = entry.path().stem().string();
    ++languages;
    for (const char* device : {"phone", "tall", "tablet"}) {
      // Goes into every message, since one test covers all combinations of language and device.
      const std::string where = language + " on " + device + ": ";
      Open(device, language);
      std::vector<std::string> toasts;
      // Added after Open, which clears all listeners.
      ActionManager::ShowToastMessage.Add([&toasts](const std::string& m) { toasts.push_back(m); });

      // The panel, its walk-through and its offer, as far as the player sees them.
      Show({"Tutorial Panel 1", "RW Button"});
      Named("Coffee Break")->transform().Find("Content")->gameObject().SetActive(true);
      world->StepFrames(1);
      ExpectShown(Label("Coffee Break", "Content/Header/Title"), "\xE2\x98\x95 " + Text(TextName::COFFEE_BREAK_TITLE_TEXT), where + "Title");
      ExpectShown(Label("Coffee Break", "Content/Hint"), Text(TextName::COFFEE_BREAK_HINT_TEXT), where + "Hint");
      ExpectShown(Label("Tutorial Panel 1", "Text"), Text(TextName::COFFEE_BREAK_TUTORIAL_TEXT), where + "walk-through");
      ExpectShown(Label("Tutorial Panel 1", "Tap/Caption"), Text(TextName::TAP_TO_CONTINUE_TEXT), where + "Tap Caption");
      auto* offer = Named("RW Button")->GetComponent<Tandrel::CoffeeBreakRWButton>();
      // The largest gift makes the longest text, so any smaller amount fits as well.
      offer->SetGiftText(Tandrel::AdsRemote::kMaxCoffeeBreakGift);
      world->StepFrames(1);
      ExpectShown(Label("RW Button", "Info"), Filled(TextName::COFFEE_BREAK_OFFER_TEXT, "2000000"), where + "offer");
      Named("Tutorial Panel 1")->SetActive(false);
      Show({"Tutorial Panel 2"});
      // This text goes through ApplyLineBreaks before it is compared, because the label shows real
      // line breaks in place of the marks in the translation.
      ExpectShown(Label("Tutorial Panel 2", "Text"), Tandrel::ApplyLineBreaks(Text(TextName::COFFEE_BREAK_DOUBLE_INFO_TEXT)),
                  where + "second panel");
      ExpectShown(Label("Tutorial Panel 2", "Double/Caption"), "\xE2\x96\xB6 " + Text(TextName::DOUBLE_IT_TEXT),
                  where + "Double Caption");
      ExpectShown(Label("Tutorial Panel 2", "Continue/Caption"), Text(TextName::CONTINUE_TEXT), where + "Continue Caption");

      // Tapping the offer before the ad network is up: "not ready", in the language.
      offer->OnClick();
      world->StepFrames(1);
      EXPECT_NE(std::find(toasts.begin(), toasts.end(), Text(TextName::TOAST_MESSAGE_AD)), toasts.end()) << where;
      Named("Tutorial Panel 2")->SetActive(false);
      Named("Coffee Break")->transform().Find("Content")->gameObject().SetActive(false);

      // The bar that fills towards the next break.
      auto* loading = Named("Coffee Break Loading Bar")->GetComponent<Tandrel::CoffeeBreakLoadingBar>();
      loading->OnInterstitialListenerStarted(75);
      world->StepFrames(1);
      ExpectShown(Label("Bar", "Caption"), Text(TextName::AD_BREAK_TEXT), where + "ad break Caption", 40);

      // The banner, then a break with its gift and interstitial.
      for (int frame = 0; frame < 60 * 30 && !Tandrel::MediationManager::Instance()->IsInterstitialReady(); ++frame)
        world->Step();
      ASSERT_TRUE(Tandrel::MediationManager::Instance()->IsInterstitialReady()) << where;
      Show({"Banner Ad"});
      ExpectShown(Label("Banner Ad", "Pitch"), Text(TextName::BANNER_PITCH_TEXT), where + "banner", 40);
      ExpectShown(Label("Ad Tag", "Text"), Text(TextName::AD_TEXT), where + "banner tag", 24);
      // Requested without callbacks, as only the texts matter here.
      ActionManager::OnInterstitialCoffeeBreakRequested({}, {});
      world->StepFrames(2);
      ExpectShown(Label("Coffee Break", "Content/Gift Text"), Filled(TextName::COFFEE_BREAK_GIFT_TEXT, "100"), where + "gift");
      world->StepSeconds(3.6f);  // the bar fills; the interstitial comes up
      world->StepSeconds(1.0f);
      ExpectShown(Label("Ad Screen", "Safe Area/Title"), Text(TextName::AD_TEXT), where + "ad Title");
      ExpectShown(Label("Ad Card", "Pitch"), Text(TextName::AD_PITCH_TEXT), where + "ad pitch");
      ExpectShown(Label("Install", "Caption"), Text(TextName::AD_INSTALL_TEXT), where + "install Caption");
      engine::Text* countdown = Label("Ad Screen", "Safe Area/Countdown");
      ASSERT_NE(countdown, nullptr);
      const std::string ends = Text(TextName::AD_ENDS_IN_TEXT);
      // The remaining time keeps changing, so only the words before the number are compared.
      EXPECT_EQ(countdown->text().rfind(ends.substr(0, ends.find("{0}")), 0), 0u) << where << countdown->text();
      // The label is compared with its own text, which leaves only its fit to be checked.
      ExpectShown(countdown, countdown->text(), where + "countdown");

      // The connection panel's retry while still offline.
      auto* panel = world->FindObjectOfType<Tandrel::NetworkErrorPanel>(true);
      ASSERT_NE(panel, nullptr);
      // Points the game at a local port where no backend is expected, so the retry fails without
      // depending on the machine's network.
      services::HttpClient::Of(*world).UseBackendUrl("http://127.0.0.1:9");
      // The notice from the earlier tap is still in the list and would end the wait below at once.
      toasts.clear();
      panel->OnRetryConnectionButtonClick();
      for (int frame = 0; frame < 60 * 10 && toasts.empty(); ++frame) world->Step();
      // Compares the whole list, so the retry must bring exactly one notice.
      EXPECT_EQ(toasts, std::vector<std::string>{Text(TextName::INTERNET_CONNECTION_FAILED_TEXT)}) << where;
    }
  }
  // An almost empty folder would otherwise pass with hardly anything checked.
  EXPECT_GE(languages, 4);
}

}  // namespace
