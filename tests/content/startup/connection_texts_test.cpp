// The start-up scene and the game's connection panel speak the player's language: every shipped
// language fits the panel on every device, and the language is the one the rest of the game shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Scripts/ActionManager.h"
#include "content/shipped_world.h"
#include "content/shown_text.h"

namespace fs = std::filesystem;

namespace {

using Tandrel::TextName;

const fs::path kLanguages = fs::path(TRAPFALL_SOURCE_DIR) / "resources/Languages";

class ConnectionTextsTest : public ::testing::Test {
 protected:
  void Open(const std::string& scene, const std::string& device, const std::string& language,
            const std::string& saved = "") {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
    world = content_test::ShippedWorld(device, language);
    if (!saved.empty()) world->prefs().SetString(Tandrel::LanguageInitializer::PREF_SELECTED_LANGUAGE, saved);
    world->LoadSceneNow(scene);
    world->StepFrames(1);
  }
  ~ConnectionTextsTest() override {
    world.reset();
    Tandrel::ActionManager::ClearActionManagerData();
  }
  // Active or not.
  engine::GameObject* Named(const std::string& name) {
    for (engine::RectTransform* rect : world->FindObjectsOfType<engine::RectTransform>(true))
      if (rect->gameObject().name() == name) return &rect->gameObject();
    return nullptr;
  }
  // Shows the panel (and the start-up's waiting line) as the player would see them offline.
  void Show(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      engine::GameObject* go = Named(name);
      ASSERT_NE(go, nullptr) << name;
      go->SetActive(true);
    }
    world->StepFrames(1);
  }
  // The label at `path` ("Retry Button/Caption") below `parent`.
  engine::Text* Label(const std::string& parent, const std::string& path) {
    engine::GameObject* go = Named(parent);
    engine::Transform* at = go ? &go->transform() : nullptr;
    for (size_t from = 0; at && from <= path.size();) {
      const size_t to = std::min(path.find('/', from), path.size());
      at = at->Find(path.substr(from, to - from));
      from = to + 1;
    }
    return at ? at->gameObject().GetComponent<engine::Text>() : nullptr;
  }

  std::unique_ptr<engine::World> world;
};

struct Shown {
  const char* parent;
  const char* child;
  TextName text;
};

// Readable here means body text size or larger.
void ExpectShown(engine::Text* label, const std::string& expected, const std::string& where) {
  content_test::ExpectShown(label, expected, where, 40);
}

TEST_F(ConnectionTextsTest, EveryShippedLanguageFitsBothPanelsOnEveryDevice) {
  const std::vector<Shown> startup = {{"Connection Panel", "Title", TextName::OFFLINE_TITLE_TEXT},
                                      {"Connection Panel", "Message", TextName::OFFLINE_MESSAGE_TEXT},
                                      {"Connection Panel", "Retry Button/Caption", TextName::RETRY_CONNECTION_TEXT},
                                      {"Safe Area", "Waiting", TextName::CONNECTING_TEXT}};
  const std::vector<Shown> game = {{"Network Error Panel", "Title", TextName::OFFLINE_TITLE_TEXT},
                                   {"Network Error Panel", "Message", TextName::OFFLINE_MESSAGE_TEXT},
                                   {"Network Error Panel", "Retry Button/Caption", TextName::RETRY_CONNECTION_TEXT}};
  int languages = 0;
  for (const auto& entry : fs::directory_iterator(kLanguages)) {
    const std::string language = entry.path().stem().string();
    std::ifstream in(entry.path());
    const nlohmann::json file = nlohmann::json::parse(in);
    ++languages;
    // The language's own text, with its line break; a text it lacks is the English one.
    auto expected = [&](TextName name) {
      return Tandrel::ApplyLineBreaks(Tandrel::LanguageInitializer::Instance()->Text(name));
    };
    for (const char* device : {"phone", "tall", "tablet"}) {
      const std::string where = language + " on " + device;
      Open("Startup", device, language);
      Show({"Connection Dim", "Connection Panel", "Waiting"});
      for (const Shown& s : startup) {
        const std::string key(Tandrel::KeyOf(s.text));
        if (file.contains(key)) {
          EXPECT_EQ(expected(s.text), Tandrel::ApplyLineBreaks(file[key])) << where << ": the file's own text";
        }
        ExpectShown(Label(s.parent, s.child), expected(s.text), where + ", start-up " + s.child);
      }
      Open("Main", device, language);
      Show({"Network Dim", "Network Error Panel"});
      world->StepSeconds(0.5f);  // the panel's pop-in
      for (const Shown& s : game) ExpectShown(Label(s.parent, s.child), expected(s.text), where + ", game " + s.child);
    }
  }
  EXPECT_GE(languages, 4);
}

// The same rule as the rest of the game: the player's pick, else the device's language, else English;
// a pick made during play reaches the hidden panel before it next opens.
TEST_F(ConnectionTextsTest, ThePanelsFollowTheLanguageTheGameShows) {
  struct Case {
    const char* device;
    const char* saved;
    const char* title;
  };
  for (const Case& c : {Case{"French", "", "Pas de connexion"}, Case{"French", "German", "Keine Verbindung"},
                        Case{"Japanese", "", "No connection"}}) {
    SCOPED_TRACE(std::string(c.device) + " / " + c.saved);
    Open("Startup", "phone", c.device, c.saved);
    Show({"Connection Dim", "Connection Panel"});
    ASSERT_NE(Label("Connection Panel", "Title"), nullptr);
    EXPECT_EQ(Label("Connection Panel", "Title")->text(), c.title);
  }

  Open("Main", "phone", "French");
  Tandrel::LanguageInitializer* texts = Tandrel::LanguageInitializer::Instance();
  const Tandrel::LocalizationBase* spanish = nullptr;
  for (const Tandrel::LocalizationBase* l : texts->Languages)
    if (l->Language() == "Spanish") spanish = l;
  ASSERT_NE(spanish, nullptr);
  texts->SelectLanguage(spanish);
  Show({"Network Dim", "Network Error Panel"});
  EXPECT_EQ(Label("Network Error Panel", "Title")->text(), "Sin conexión");
  ASSERT_NE(Label("Network Error Panel", "Retry Button/Caption"), nullptr);
  EXPECT_EQ(Label("Network Error Panel", "Retry Button/Caption")->text(), "Reintentar");
}

}  // namespace
