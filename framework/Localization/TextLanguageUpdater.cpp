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
  // Built where the last one was and written only where it changed, so that a panel shown during
  // play takes no heap block for its labels. The ";" rule: the first two pieces on two lines.
  const std::string_view stored = LanguageInitializer::Instance()->TextView(textName);
  const size_t firstBreak = stored.find(';');
  const size_t at = format.find("{0}");
  shown_.clear();
  if (at != std::string::npos) shown_.append(format, 0, at);
  shown_.append(stored.substr(0, firstBreak));
  if (firstBreak != std::string_view::npos) {
    const std::string_view rest = stored.substr(firstBreak + 1);
    shown_.push_back('\n');
    shown_.append(rest.substr(0, rest.find(';')));
  }
  if (at != std::string::npos) shown_.append(format, at + 3);
  Write(shown_, false);
}

void TextLanguageUpdater::SetNewTextContent(const std::string& str) { Write(ApplyLineBreaks(str), true); }

void TextLanguageUpdater::Write(const std::string& text, bool fixedSpacing) {
  if (!texts.empty()) {
    for (const auto& ref : texts) {
      engine::Text* label = ref.Get();
      if (!label) continue;
      if (fixedSpacing) {
        label->SetLineSpacing(kLineSpacing);
        label->SetResizeTextMaxSize(kBestFitMaxSize);
      }
      if (label->text() != text) label->SetText(text);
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
