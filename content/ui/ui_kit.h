#pragma once
#include <string>

#include "engine/math/vec.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace content::ui {

// The screen's palette: bright and flat, money always gold.
struct Palette {
  static engine::Color Gold() { return engine::Color::FromHex("#FFC83D"); }
  static engine::Color Navy() { return engine::Color::FromHex("#1E2A4AE0"); }
  static engine::Color NavySolid() { return engine::Color::FromHex("#1E2A4A"); }
  static engine::Color Cream() { return engine::Color::FromHex("#FFF8E7"); }
  static engine::Color Green() { return engine::Color::FromHex("#3CCB5A"); }
  static engine::Color Blue() { return engine::Color::FromHex("#3DA5FF"); }
  static engine::Color Orange() { return engine::Color::FromHex("#FF8A3D"); }
  static engine::Color Red() { return engine::Color::FromHex("#FF5A5F"); }
  static engine::Color Purple() { return engine::Color::FromHex("#9B5DE5"); }
  static engine::Color Ink() { return engine::Color::FromHex("#2B3550"); }
  static engine::Color SoftInk() { return engine::Color::FromHex("#5A6275"); }
  static engine::Color Dim() { return {0, 0, 0, 0.55f}; }
};

// Shapes of the interface: rounded, with a lip under what can be pressed.
struct Style {
  static constexpr float kPanelRadius = 28;
  static constexpr float kButtonRadius = 30;
  static constexpr float kButtonLip = 12;
  static constexpr float kCardRadius = 24;
  // Outline of texts over the game (a share of the font size).
  static constexpr float kTextOutline = 0.07f;
};

// A colour darkened by `k` (0..1), alpha kept.
engine::Color Darker(engine::Color c, float k = 0.72f);

// A rectangle anchored in its parent: `anchor` is the anchor point and pivot, `position` its
// offset, `size` in canvas units.
engine::RectTransform& Place(const std::string& name, engine::Transform& parent, engine::Vec2 anchor,
                             engine::Vec2 position, engine::Vec2 size);
// Stretched over the parent, inset by `inset` on every side.
engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent, float inset = 0);

engine::Image& Fill(engine::RectTransform& rect, engine::Color color, bool raycast = false);
// A rounded panel, with a soft lip under it when `lip` > 0.
engine::Image& Panel(engine::RectTransform& rect, engine::Color color, float radius = Style::kPanelRadius,
                     float lip = 0, bool raycast = false);
// A gold coin with a "$" stamped on it, filling the rectangle.
void Coin(engine::RectTransform& rect);
// A dark outline round a text, so that it reads over the game.
engine::Text& Outlined(engine::Text& text, engine::Color color = engine::Color::FromHex("#1E2A4A"),
                       float width = Style::kTextOutline);
engine::Text& Label(engine::RectTransform& rect, const std::string& text, int size, engine::Color color,
                    bool bold = true, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A text filling `parent`.
engine::Text& LabelIn(engine::Transform& parent, const std::string& name, const std::string& text, int size,
                      engine::Color color, bool bold = true, engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// A pressable coloured box with a caption; the box is the button's graphic.
engine::Button& ButtonBox(engine::RectTransform& rect, engine::Color color, const std::string& caption, int size,
                          engine::Color ink = engine::Color::White());

}  // namespace content::ui
