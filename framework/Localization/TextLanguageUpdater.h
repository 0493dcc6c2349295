#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/Localization/TextName.h"

namespace engine {
class Text;
class TextMesh;
}  // namespace engine

namespace Tandrel {

// Writes the active language's text of `textName` into its labels whenever it is enabled.
class TextLanguageUpdater : public engine::Component {
 public:
  static constexpr float kLineSpacing = 0.85f;
  static constexpr int kBestFitMaxSize = 55;

  TextName textName = TextName::Default;
  // Where the text goes in the label ("\u25B6 {0}"); empty: the text alone.
  std::string format;
  // Interface labels; the world texts are written only when there are none.
  std::vector<engine::Ref<engine::Text>> texts;
  std::vector<engine::Ref<engine::TextMesh>> textMeshes;

  void OnEnable() override;
  void Start() override;

  void UpdateText();
  // Writes `str` (with its line break) at the fixed line spacing.
  void SetNewTextContent(const std::string& str);

 private:
  void Write(const std::string& text, bool fixedSpacing);
  std::string shown_;
};

}  // namespace Tandrel
