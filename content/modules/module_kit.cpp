/*
 * Gives labels a text that follows the active language, and images a colour and glyph picked by
 * sprite name. The label helpers attach an updater component to the label's own object, which
 * keeps the text key and a pointer to the label. SpriteLook instead compares its image's sprite
 * name in every late update and repaints just when the name has changed.
 */
#include "content/modules/module_kit.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Localization/LanguageInitializer.h"
#include "framework/Localization/TextLanguageUpdater.h"
#include "framework/Scripts/CalcUtils.h"

namespace content::modules {
namespace {
constexpr int kReadable = 40;
}  // namespace

engine::Text& LocalLabel(engine::RectTransform& rect, Tandrel::TextName text, int size, engine::Color color, bool bold,
                         engine::TextAnchor align) {
  engine::Text& label = ui::Label(rect, Tandrel::Localized(text), size, color, bold, align);
  // Best fit works between the two sizes set below: size 90 may shrink to 60, size 52 to 40
  // instead of 34, and a size of 40 or less has equal bounds and stays fixed.
  label.SetResizeTextForBestFit(true);
  // Longer words of other languages shrink, but never below the smallest readable size.
  label.SetResizeTextMinSize(size > kReadable ? std::max(kReadable, size * 2 / 3) : size);
  label.SetResizeTextMaxSize(size);
  // A caption shrinks to stay on its line before it is broken in two.
  label.SetShrinkBeforeWrap(true);
  auto& updater = rect.gameObject().AddComponent<Tandrel::TextLanguageUpdater>();
  updater.textName = text;
  updater.texts = {&label};
  return label;
}

engine::Text& LocalLabelIn(engine::Transform& parent, const std::string& name, Tandrel::TextName text, int size,
                           engine::Color color, bool bold) {
  return LocalLabel(ui::Stretch(name, parent), text, size, color, bold);
}

// Adds an updater without looking for an earlier one, so a label from LocalLabel, which already
// has its own, would end up with two.
void FollowLanguage(engine::Text& label, Tandrel::TextName text, const std::string& format) {
  auto& updater = label.gameObject().AddComponent<Tandrel::TextLanguageUpdater>();
  updater.textName = text;
  updater.format = format;
  updater.texts = {&label};
}

void SpriteLook::LateUpdate() {
  engine::Image* target = image.Get();
  if (!target || target->sprite() == shown_) return;
  // Remembered before the lookup, so a name without an entry is searched once and leaves the last
  // colour and glyph in place.
  shown_ = target->sprite();
  auto it = looks.find(shown_);
  if (it == looks.end()) return;
  target->SetColor(it->second.color);
  if (engine::Text* text = glyph.Get()) text->SetText(it->second.glyph);
}

std::string ShortNumber(int value) { return CalcUtils::FormatNumber(value); }

}  // namespace content::modules
