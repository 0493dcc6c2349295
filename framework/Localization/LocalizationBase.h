#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/platform/resources.h"
#include "framework/Localization/TextName.h"

namespace engine {
class AssetTypes;
}

namespace Tandrel {

// The interface texts of one language, a designer-authored asset of the folder "Languages".
// Its file names the language by the engine's name for it ("English", "French") and holds one
// member per text, named as in TextName ("SOUND": "SON").
class LocalizationBase : public engine::CloneableAsset<LocalizationBase> {
 public:
  static constexpr const char* kTypeName = "LocalizationBase";
  static constexpr const char* kEnglish = "English";

  const std::string& Language() const { return language; }
  // The asset's text; empty when the file does not have it.
  const std::string& Text(TextName name) const;
  void SetText(TextName name, std::string text);
  // The names this asset has no text for (Default aside).
  std::vector<TextName> MissingTexts() const;

  std::string language = kEnglish;

 private:
  std::array<std::string, kTextNameCount> texts_;
};

// Reads {"type": "LocalizationBase", "language": "...", "<TEXT_NAME>": "...", ...}. A language the
// engine does not know or a text that is no string rejects the whole file; unknown members are ignored.
void RegisterLocalizationAssets(engine::AssetTypes& types);

}  // namespace Tandrel
