/*
 * Builds the basic pieces of the canvas interface in code. Place and Stretch create a rectangle
 * under a parent, Fill, Label and ButtonBox add components to one that exists, and LabelIn does
 * both. Each hands back a reference to what it made, so the caller can go on adjusting it.
 */
#include "content/ui/ui_kit.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/Scripts/Audio/SoundFeedback.h"

namespace content::ui {

engine::RectTransform& Place(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size) {
  engine::RectTransform& rect = engine::CreateUiObject(name, &parent);
  rect.SetAnchors(anchor, anchor);
  // Pivot and anchor are the same point, so `position` is a plain gap between matching corners:
  // anchor {1, 1} with x = -20 leaves 20 units free at the right edge.
  rect.SetPivot(anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return rect;
}

engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent, float inset) {
  engine::RectTransform& rect = engine::CreateUiObject(name, &parent);
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetPivot({0.5f, 0.5f});
  // With the anchors on the parent's corners the size is relative to the parent: an inset of 10
  // gives -20, so a parent 300 wide holds a child 280 wide.
  rect.SetSizeDelta({-2 * inset, -2 * inset});
  rect.SetAnchoredPosition({0, 0});
  return rect;
}

engine::Image& Fill(engine::RectTransform& rect, engine::Color color, bool raycast) {
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetRaycastTarget(raycast);
  return image;
}

engine::Text& Label(engine::RectTransform& rect, const std::string& text, int size, engine::Color color, bool bold,
                    engine::TextAnchor align) {
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetFontStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
  label.SetAlignment(align);
  // A press on the text goes through to whatever lies behind it, such as the box of a button.
  label.SetRaycastTarget(false);
  label.SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
  label.SetVerticalOverflow(engine::VerticalWrapMode::Overflow);
  return label;
}

engine::Text& LabelIn(engine::Transform& parent, const std::string& name, const std::string& text, int size,
                      engine::Color color, bool bold, engine::TextAnchor align) {
  return Label(Stretch(name, parent), text, size, color, bold, align);
}

engine::Button& ButtonBox(engine::RectTransform& rect, engine::Color color, const std::string& caption, int size,
                          engine::Color ink) {
  Fill(rect, color, true);
  auto& button = rect.gameObject().AddComponent<engine::Button>();
  rect.gameObject().AddComponent<Tandrel::SoundFeedback>().audioType = Tandrel::AudioType::Button;
  // An empty caption creates no child, which leaves the box free for other content.
  if (!caption.empty()) LabelIn(rect.transform(), "Caption", caption, size, ink);
  return button;
}

}  // namespace content::ui
