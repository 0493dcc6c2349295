/*
 * Writes text into a set of labels. UpdateText fetches the text of textName, applies its line
 * break and the format, and passes it to Write; SetNewTextContent passes a given string the same
 * way, with fixed spacing on top.
 */
#include "framework/Localization/TextLanguageUpdater.h"

#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "framework/Localization/LanguageInitializer.h"

namespace Tandrel {

void TextLanguageUpdater::OnEnable() {
  LanguageInitializer::Instance();
  UpdateText();
}

void TextLanguageUpdater::Start() { UpdateText(); }

void TextLanguageUpdater::UpdateText() {
  std::string text = ApplyLineBreaks(LanguageInitializer::Instance()->Text(textName));
  // The format "Lv {0}" with the text "MAX" has its marker at 3, and replacing three characters
  // gives "Lv MAX". The work is done on a copy, since the format is needed again at the next
  // language change. A format without the marker is ignored.
  if (const size_t at = format.find("{0}"); at != std::string::npos) text = std::string(format).replace(at, 3, text);
  Write(text, false);
}

void TextLanguageUpdater::SetNewTextContent(const std::string& str) { Write(ApplyLineBreaks(str), true); }

void TextLanguageUpdater::Write(const std::string& text, bool fixedSpacing) {
  // The size of the list decides, not whether its labels still exist: a list of dead references
  // still keeps the meshes from being written.
  if (!texts.empty()) {
    for (const auto& ref : texts) {
      engine::Text* label = ref.Get();
      if (!label) continue;
      if (fixedSpacing) {
        label->SetLineSpacing(kLineSpacing);
        label->SetResizeTextMaxSize(kBestFitMaxSize);
      }
      label->SetText(text);
    }
    return;
  }
  for (const auto& ref : textMeshes) {
    engine::TextMesh* mesh = ref.Get();
    if (!mesh) continue;
    if (fixedSpacing) mesh->SetLineSpacing(kLineSpacing);
    mesh->SetText(text);
  }
}

}  // namespace Tandrel
