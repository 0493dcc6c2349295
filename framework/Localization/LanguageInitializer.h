#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Localization/LocalizationBase.h"
#include "framework/Localization/TextName.h"

namespace Tandrel {

class TextLanguageUpdater;

// Holds every language asset and the one in use: the device's language, else English.
// One per scene, created on first use.
class LanguageInitializer : public engine::Component {
 public:
  static constexpr const char* kLanguagesFolder = "Languages";
  static constexpr const char* kObjectName = "LanguageInitializer";
  // The language the player picked in the settings, by its engine name; it wins over the device's.
  static constexpr const char* PREF_SELECTED_LANGUAGE = "selected_language";

  // The scene's instance; the first use without one creates it and loads the folder's assets.
  static LanguageInitializer* Instance();

  std::vector<LocalizationBase*> Languages;
  const LocalizationBase* ActiveLanguage() const { return activeLanguage; }

  // The given language, else the one the player picked, else the first asset of the device's
  // language, else the first English one, else none.
  void Init(const LocalizationBase* selectedLanguage = nullptr);
  // Chooses again and rewrites every label of the scene.
  void UpdateActiveLanguage();
  // The player's pick: kept for later launches, and every label of the scene rewritten now.
  void SelectLanguage(const LocalizationBase* language);
  // The asset after the active one, round the list.
  const LocalizationBase* NextLanguage() const;

  // The text of the active language. A text it lacks comes from the English asset, and from the
  // built-in English when that lacks it too, so a label is never left empty. Default gives "Default".
  std::string Text(TextName name) const;
  // The same text as stored, without a copy (valid while the language assets live).
  std::string_view TextView(TextName name) const;

  std::vector<engine::Ref<TextLanguageUpdater>> textUpdaters;

 private:
  const LocalizationBase* English() const;
  const LocalizationBase* Find(const std::string& language) const;
  void RefreshLabels();
  // One line per problem and instance, not one per label.
  void ReportGaps(const std::string& systemLanguage);

  static inline engine::Ref<LanguageInitializer> instance;
  const LocalizationBase* activeLanguage = nullptr;
  std::set<std::string> reported_;
};

// Splits at ";" into a line break: only the first two pieces are kept ("a;b;c" gives "a\nb").
std::string ApplyLineBreaks(const std::string& text);
// The active language's text with its line break applied; the built-in English without a world.
std::string Localized(TextName name);
// The active language's text as stored, without a copy and without the ";" rule: for texts written
// during play, which must not take a heap block each time.
std::string_view LocalizedView(TextName name);
// `format`'s "{0}" replaced by `number`, written into `out` (whose heap block is reused).
void FillNumber(std::string& out, std::string_view format, long long number);

}  // namespace Tandrel
