/*
 * Chooses the language in use and answers text lookups from it. Init settles activeLanguage from
 * the asset list, ReportGaps logs what is lacking, and Text and TextView then read the active
 * asset, the English one and the built-in table in that order. Labels are not told of a change by
 * themselves: RefreshLabels makes each updater ask again, so it has to follow Init. The free
 * functions at the end reach the shared instance when a world exists and format the stored texts.
 */
#include "framework/Localization/LanguageInitializer.h"

#include <charconv>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "framework/Localization/TextLanguageUpdater.h"

namespace Tandrel {

// An instance found in the scene is returned as it stands; loading the assets and calling Init
// happen here only for one created on the spot. The asset type is registered before LoadAll, and
// only if the world does not have it yet.
LanguageInitializer* LanguageInitializer::Instance() {
  if (LanguageInitializer* alive = instance.Get()) return alive;
  if (auto* found = engine::FindObjectOfType<LanguageInitializer>(true)) {
    instance = found;
    return found;
  }
  engine::World& world = engine::World::Current();
  engine::GameObject& go = world.CreateGameObject(kObjectName);
  auto& created = go.AddComponent<LanguageInitializer>();
  if (!world.assetTypes().Has(LocalizationBase::kTypeName)) RegisterLocalizationAssets(world.assetTypes());
  created.Languages = world.resources().LoadAll<LocalizationBase>(kLanguagesFolder);
  created.Init();
  instance = &created;
  return &created;
}

const LocalizationBase* LanguageInitializer::Find(const std::string& language) const {
  for (const LocalizationBase* l : Languages)
    if (l && l->Language() == language) return l;
  return nullptr;
}

const LocalizationBase* LanguageInitializer::English() const { return Find(LocalizationBase::kEnglish); }

// With a device set to "German" and no such asset, `wanted` stays "German" while English becomes
// active, and ReportGaps logs the difference. A pick that is found becomes `wanted` itself, so
// differing from the device's language is not reported.
void LanguageInitializer::Init(const LocalizationBase* selectedLanguage) {
  const std::string system =
      engine::World::HasCurrent() ? engine::World::Current().application().SystemLanguage() : LocalizationBase::kEnglish;
  activeLanguage = selectedLanguage;
  if (!activeLanguage && engine::World::HasCurrent())
    activeLanguage = Find(engine::World::Current().prefs().GetString(PREF_SELECTED_LANGUAGE, ""));
  // What was asked for: a pick, else the device's language.
  const std::string wanted = activeLanguage ? activeLanguage->Language() : system;
  if (!activeLanguage) activeLanguage = Find(system);
  if (!activeLanguage) activeLanguage = English();
  ReportGaps(wanted);
}

// The parameter is the language asked for, which may be the player's pick. The prefixes in
// reported_ keep the kinds of problem apart, and insert().second is true only the first time, so
// repeated Init calls do not repeat a warning.
void LanguageInitializer::ReportGaps(const std::string& system) {
  if (!activeLanguage) {
    if (reported_.insert("").second)
      engine::LogWarning("No language assets in \"" + std::string(kLanguagesFolder) + "\": the built-in English texts are shown");
    return;
  }
  if (activeLanguage->Language() != system && reported_.insert("system:" + system).second)
    engine::LogWarning("No usable language asset for " + system + ": " + activeLanguage->Language() + " is shown");
  std::vector<TextName> missing = activeLanguage->MissingTexts();
  if (!missing.empty() && reported_.insert("gaps:" + activeLanguage->Language()).second) {
    std::string names;
    for (TextName n : missing) names += (names.empty() ? "" : ", ") + std::string(KeyOf(n));
    engine::LogWarning(activeLanguage->Language() + " lacks " + std::to_string(missing.size()) +
                       " texts, shown in English: " + names);
  }
}

void LanguageInitializer::UpdateActiveLanguage() {
  Init();
  RefreshLabels();
}

// The pick is stored by name, so a later Init finds it again with Find, which takes the first
// asset of that name. Null changes nothing.
void LanguageInitializer::SelectLanguage(const LocalizationBase* language) {
  if (!language) return;
  engine::World::Current().prefs().SetString(PREF_SELECTED_LANGUAGE, language->Language());
  Init(language);
  RefreshLabels();
}

// Compares pointers, not names. With three assets, index 2 leads to (2 + 1) % 3 = 0; an active
// language outside the list leads to the first asset.
const LocalizationBase* LanguageInitializer::NextLanguage() const {
  if (Languages.empty()) return nullptr;
  for (size_t i = 0; i < Languages.size(); ++i)
    if (Languages[i] == activeLanguage) return Languages[(i + 1) % Languages.size()];
  return Languages.front();
}

// UpdateText reads back through TextView, so activeLanguage must already be the new one here.
void LanguageInitializer::RefreshLabels() {
  textUpdaters.clear();
  for (TextLanguageUpdater* updater : engine::FindObjectsOfType<TextLanguageUpdater>()) textUpdaters.emplace_back(updater);
  for (const auto& updater : textUpdaters)
    if (TextLanguageUpdater* u = updater.Get()) u->UpdateText();
}

std::string LanguageInitializer::Text(TextName name) const {
  if (name == TextName::Default) return std::string(BuiltInEnglish(TextName::Default));
  if (activeLanguage && !activeLanguage->Text(name).empty()) return activeLanguage->Text(name);
  if (const LocalizationBase* english = English(); english && !english->Text(name).empty()) return english->Text(name);
  return std::string(BuiltInEnglish(name));
}

// Follows the same fallback order as Text; a change to one belongs in the other, or labels and
// copied texts would differ.
std::string_view LanguageInitializer::TextView(TextName name) const {
  if (name == TextName::Default) return BuiltInEnglish(TextName::Default);
  if (activeLanguage && !activeLanguage->Text(name).empty()) return activeLanguage->Text(name);
  if (const LocalizationBase* english = English(); english && !english->Text(name).empty()) return english->Text(name);
  return BuiltInEnglish(name);
}

// For "a;b;c" the breaks are at 1 and 3, so the tail is 3 - 1 - 1 = 1 character long. Without a
// second ";" the tail runs to the end, and "a;" gives "a" and an empty second line.
std::string ApplyLineBreaks(const std::string& text) {
  const size_t first = text.find(';');
  if (first == std::string::npos) return text;
  const size_t second = text.find(';', first + 1);
  const std::string tail = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  return text.substr(0, first) + "\n" + tail;
}

std::string Localized(TextName name) {
  if (!engine::World::HasCurrent()) return ApplyLineBreaks(std::string(BuiltInEnglish(name)));
  return ApplyLineBreaks(LanguageInitializer::Instance()->Text(name));
}

std::string_view LocalizedView(TextName name) {
  if (!engine::World::HasCurrent()) return BuiltInEnglish(name);
  return LanguageInitializer::Instance()->TextView(name);
}

// "Reward in {0} s" with 5: the mark is at 10, so the result is "Reward in " + "5" + " s". Only
// the first mark is replaced, and a format without one is copied whole. `format` must not view
// `out`, which is overwritten before the tail is read. A long long needs at most 20 characters,
// sign included, so `digits` is large enough.
void FillNumber(std::string& out, std::string_view format, long long number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const size_t at = format.find("{0}");
  out.assign(format.substr(0, at));
  if (at == std::string_view::npos) return;
  out.append(digits, static_cast<size_t>(end - digits));
  out.append(format.substr(at + 3));
}

}  // namespace Tandrel
