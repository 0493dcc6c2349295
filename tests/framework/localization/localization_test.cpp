/*
 * Checks how the interface language is chosen, how missing texts are filled in and how labels are
 * rewritten. Small in-memory assets test the choice and the fallbacks, while other tests load
 * language files through a world. LanguageInitializer picks the active language from its list and
 * answers text lookups, and TextLanguageUpdater writes the result into interface or world texts.
 * The last test runs two worlds over one data folder to show that the player's pick is stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Localization/LocalizationBase.h"
#include "framework/Localization/TextLanguageUpdater.h"

using namespace Tandrel;

namespace {

engine::WorldConfig InLanguage(std::string language, std::filesystem::path resources = {}) {
  engine::WorldConfig config;
  config.language = std::move(language);
  config.resourcesDir = std::move(resources);
  return config;
}

// Only the given texts are set. The others count as missing, which is what the fallback tests rely
// on.
LocalizationBase Asset(const char* language, std::initializer_list<std::pair<TextName, const char*>> texts) {
  LocalizationBase asset;
  asset.language = language;
  for (auto [name, text] : texts) asset.SetText(name, text);
  return asset;
}

TEST(LanguageChoice, DeviceLanguageThenEnglishThenNone) {
  LocalizationBase english = Asset("English", {{TextName::SOUND, "SOUND"}});
  LocalizationBase french = Asset("French", {{TextName::SOUND, "SON"}});
  // The device language may be a locale such as "fr_FR.UTF-8" or a plain name. "ja_JP" has no
  // asset, so English is taken if it is in the list, and without English nothing becomes active.
  struct Case {
    const char* device;
    std::vector<LocalizationBase*> assets;
    const char* chosen;  // null: none
  } cases[] = {
      {"fr_FR.UTF-8", {&english, &french}, "French"},
      {"French", {&french, &english}, "French"},
      {"ja_JP", {&english, &french}, "English"},
      {"ja_JP", {&french}, nullptr},
      {"en_GB", {}, nullptr},
  };
  for (const Case& c : cases) {
    engine::World world(InLanguage(c.device));
    auto& init = world.CreateGameObject("Languages").AddComponent<LanguageInitializer>();
    // The list has to be filled before Init, which chooses from it.
    init.Languages = c.assets;
    init.Init();
    SCOPED_TRACE(c.device);
    if (c.chosen) {
      ASSERT_NE(init.ActiveLanguage(), nullptr);
      EXPECT_EQ(init.ActiveLanguage()->Language(), c.chosen);
    } else {
      EXPECT_EQ(init.ActiveLanguage(), nullptr);
      // Still never an empty label.
      EXPECT_EQ(init.Text(TextName::SOUND), "SOUND");
    }
  }
  engine::World world(InLanguage("French"));
  auto& init = world.CreateGameObject("Languages").AddComponent<LanguageInitializer>();
  init.Languages = {&english, &french};
  init.Init(&english);
  EXPECT_EQ(init.ActiveLanguage(), &english) << "a given language wins over the device's";
}

TEST(LanguageChoice, MissingTextsFallBackToEnglishNeverEmpty) {
  engine::World world(InLanguage("de"));
  LocalizationBase english = Asset("English", {{TextName::SOUND, "SOUND"}, {TextName::RATE, "RATE US"}});
  // German has SOUND only. RATE therefore comes from the English asset, SHOP, which both assets
  // lack, from the built-in English, and Default falls back to its own key name.
  LocalizationBase german = Asset("German", {{TextName::SOUND, "TON"}});
  auto& init = world.CreateGameObject("Languages").AddComponent<LanguageInitializer>();
  init.Languages = {&english, &german};
  init.Init();
  EXPECT_EQ(init.Text(TextName::SOUND), "TON");
  EXPECT_EQ(init.Text(TextName::RATE), "RATE US") << "from the English asset";
  EXPECT_EQ(init.Text(TextName::SHOP), "SHOP") << "from the built-in English";
  EXPECT_EQ(init.Text(TextName::Default), "Default");
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "German lacks"));
}

TEST(LineBreaks, OnlyTheFirstTwoPiecesShow) {
  // A semicolon separates the pieces. "one;two;three" loses its third piece, while "end;" keeps an
  // empty second piece and so ends in a line break.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"}, {"one;two", "one\ntwo"}, {"one;two;three", "one\ntwo"}, {"end;", "end\n"}, {";", "\n"}};
  for (auto [in, out] : cases) EXPECT_EQ(ApplyLineBreaks(in), out) << in;
}

TEST(TextUpdater, WritesInterfaceTextsElseWorldTexts) {
  engine::World world(InLanguage("English"));
  auto& label = engine::CreateUiObject("Label", nullptr).gameObject().AddComponent<engine::Text>();
  auto& mesh = world.CreateGameObject("Mesh").AddComponent<engine::TextMesh>();
  label.SetText("before");
  mesh.SetText("before");

  auto& both = world.CreateGameObject("Both").AddComponent<TextLanguageUpdater>();
  both.textName = TextName::TICKET_INFO_TEXT;
  // Both kinds of target are filled on purpose: the interface text is written and the world text
  // must stay as it was.
  both.texts = {&label};
  both.textMeshes = {&mesh};
  both.UpdateText();
  EXPECT_EQ(label.text(), "A ticket skips one ad\nand pays its reward at once");
  EXPECT_EQ(mesh.text(), "before") << "world texts are written only without interface texts";

  auto& meshes = world.CreateGameObject("Meshes").AddComponent<TextLanguageUpdater>();
  meshes.textName = TextName::Default;
  // The same mesh again, now without interface texts beside it, so this time it is written.
  meshes.textMeshes = {&mesh};
  // The given content is used in place of a lookup by textName, and its semicolon still becomes a
  // line break.
  meshes.SetNewTextContent("first;second");
  EXPECT_EQ(mesh.text(), "first\nsecond");
  EXPECT_FLOAT_EQ(mesh.lineSpacing(), TextLanguageUpdater::kLineSpacing);

  // Setting new content also adjusts the look of an interface text: its line spacing and its
  // largest automatic size.
  both.SetNewTextContent("x;y");
  EXPECT_FLOAT_EQ(label.lineSpacing(), 0.85f);
  EXPECT_EQ(label.resizeTextMaxSize(), 55);

  auto& none = world.CreateGameObject("None").AddComponent<TextLanguageUpdater>();
  none.textName = TextName::SOUND;
  none.UpdateText();  // nothing to write into: left alone
  // Still the content from the call before, since an updater without targets does not touch the
  // labels of others.
  EXPECT_EQ(label.text(), "x\ny");
}

TEST(TextUpdater, EnablingWritesTheActiveLanguageAndSwitchesFollow) {
  engine::World world(InLanguage("es_ES"));
  engine::RectTransform& rect = engine::CreateUiObject("Label", nullptr);
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  auto& updater = rect.gameObject().AddComponent<TextLanguageUpdater>();
  updater.textName = TextName::SOUND;
  updater.texts = {&label};
  // The object was already active when the updater was added, before its fields were filled.
  // Switching it off and on triggers the enabling step again with the name and the target in
  // place.
  rect.gameObject().SetActive(false);
  rect.gameObject().SetActive(true);
  EXPECT_EQ(label.text(), "SONIDO");
  world.application().SetLanguageOverride("German");
  // The override changes only what the application reports. This call makes the choice again and
  // has the label rewritten.
  LanguageInitializer::Instance()->UpdateActiveLanguage();
  EXPECT_EQ(label.text(), "TON");
}

// Every shipped language loads, names its own language and has every text of the interface.
TEST(ShippedLanguages, EveryTextInEveryLanguage) {
  engine::World world(InLanguage("English"));
  LanguageInitializer* init = LanguageInitializer::Instance();
  std::set<std::string> languages;
  for (const LocalizationBase* asset : init->Languages) {
    languages.insert(asset->Language());
    // The keys are gathered into one string so that a failure prints all missing texts of a
    // language at once.
    std::string missing;
    for (TextName n : asset->MissingTexts()) missing += std::string(KeyOf(n)) + " ";
    EXPECT_EQ(missing, "") << asset->Language();
  }
  // A set drops duplicates, so equal sizes mean that no two assets name the same language.
  EXPECT_EQ(languages.size(), init->Languages.size()) << "one asset per language";
  EXPECT_TRUE(languages.count("English"));
  EXPECT_GE(languages.size(), 3u);
}

TEST(ShippedLanguages, DamagedAssetFallsBackToEnglishWithALogLine) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("languages_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Languages");
  // English is copied intact because it is the language both damaged assets must fall back to.
  std::filesystem::copy_file(std::filesystem::path(TRAPFALL_SOURCE_DIR) / "resources/Languages/English.json",
                             dir / "Languages/English.json", std::filesystem::copy_options::overwrite_existing);
  // Well-formed JSON, but SOUND is a number where a text belongs.
  std::ofstream(dir / "Languages/French.json") << "{ \"type\": \"LocalizationBase\", \"language\": \"French\", \"SOUND\": 5 }";
  // The closing brace is missing, so this file cannot be parsed at all.
  std::ofstream(dir / "Languages/German.json") << "{ \"type\": \"LocalizationBase\", \"language\": \"Klingon\" ";
  for (const char* device : {"fr", "de"}) {
    engine::World world(InLanguage(device, dir));
    LanguageInitializer* init = LanguageInitializer::Instance();
    ASSERT_NE(init->ActiveLanguage(), nullptr) << device;
    EXPECT_EQ(init->ActiveLanguage()->Language(), "English") << device;
    EXPECT_EQ(init->Text(TextName::SOUND), "SOUND");
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "English is shown")) << device;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(LanguageChoice, ThePlayersPickIsKeptAndRewritesTheLabels) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("language_pick_" + std::to_string(::getpid()));
  // Removes what an earlier run may have left, so that no old pick is read.
  std::filesystem::remove_all(data);
  {
    engine::WorldConfig config = InLanguage("en_US");
    config.dataDir = data;
    // This world ends with the enclosing block, so the one created after it acts as the next
    // launch over the same data folder.
    engine::World world(config);
    engine::RectTransform& rect = engine::CreateUiObject("Label", nullptr);
    auto& label = rect.gameObject().AddComponent<engine::Text>();
    auto& updater = rect.gameObject().AddComponent<TextLanguageUpdater>();
    updater.textName = TextName::PLAY_TEXT;
    // The looked-up text takes the place of {0}, so PLAY becomes "> PLAY <". A language switch has
    // to keep the format.
    updater.format = "> {0} <";
    updater.texts = {&label};
    updater.UpdateText();
    EXPECT_EQ(label.text(), "> PLAY <");
    LanguageInitializer* init = LanguageInitializer::Instance();
    const LocalizationBase* german = nullptr;
    for (const LocalizationBase* l : init->Languages)
      if (l->Language() == "German") german = l;
    ASSERT_NE(german, nullptr);
    init->SelectLanguage(german);
    EXPECT_EQ(label.text(), "> SPIELEN <") << "labels follow at once";
    // Round the list, back to where it began.
    std::set<std::string> seen;
    // Each round notes the current language and then moves on. As many rounds as there are
    // languages visit each one once and end on German, which is thus also the last pick stored.
    for (size_t i = 0; i < init->Languages.size(); ++i) {
      seen.insert(init->ActiveLanguage()->Language());
      init->SelectLanguage(init->NextLanguage());
    }
    EXPECT_EQ(seen.size(), init->Languages.size());
    EXPECT_EQ(init->ActiveLanguage(), german);
  }
  // The device still reports English, so German below can only come from the stored pick.
  engine::WorldConfig config = InLanguage("en_US");
  config.dataDir = data;
  engine::World later(config);
  EXPECT_EQ(LanguageInitializer::Instance()->ActiveLanguage()->Language(), "German") << "the pick outlives the launch";
  EXPECT_FALSE(later.log().Contains(engine::LogLevel::Warning, "is shown")) << "a pick is no fallback";
  std::filesystem::remove_all(data);
}

}  // namespace
