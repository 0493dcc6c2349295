/*
 * Keeps one language's texts in an array indexed by TextName and fills it from a JSON asset. The
 * registered reader first checks the language against the engine's list, then stores each member
 * whose key is a known text name. A text the file lacks stays an empty string, which is what
 * MissingTexts looks for.
 */
#include "framework/Localization/LocalizationBase.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/platform/application.h"

namespace Tandrel {

const std::string& LocalizationBase::Text(TextName name) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  const int i = static_cast<int>(name);
  if (i < 0 || i >= kTextNameCount) return kNone;
  return texts_[static_cast<size_t>(i)];
}

void LocalizationBase::SetText(TextName name, std::string text) {
  const int i = static_cast<int>(name);
  if (i >= 0 && i < kTextNameCount) texts_[static_cast<size_t>(i)] = std::move(text);
}

std::vector<TextName> LocalizationBase::MissingTexts() const {
  std::vector<TextName> missing;
  // Starts at 1 because Default is 0 and the reader below never fills it.
  for (int i = 1; i < kTextNameCount; ++i)
    if (texts_[static_cast<size_t>(i)].empty()) missing.push_back(static_cast<TextName>(i));
  return missing;
}

void RegisterLocalizationAssets(engine::AssetTypes& types) {
  types.Register<LocalizationBase>(LocalizationBase::kTypeName, [](const nlohmann::json& json, LocalizationBase& out) {
    auto language = json.find("language");
    if (language == json.end() || !language->is_string()) throw std::runtime_error("\"language\" must name a language");
    const std::string name = language->get<std::string>();
    bool known = false;
    for (const engine::Language& l : engine::Application::KnownLanguages()) known |= l.name == name;
    if (!known) throw std::runtime_error("\"" + name + "\" is not a language the engine knows");
    out.language = name;
    for (auto it = json.begin(); it != json.end(); ++it) {
      std::optional<TextName> text = TextNameFromKey(it.key());
      // Members such as "type" and "language" match no text name and leave here, before the string
      // check, so an unknown member may hold a value of any kind.
      if (!text || *text == TextName::Default) continue;
      if (!it->is_string()) throw std::runtime_error("\"" + it.key() + "\" must be a text");
      out.SetText(*text, it->get<std::string>());
    }
    return true;
  });
}

}  // namespace Tandrel
