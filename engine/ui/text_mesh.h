#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// Text standing in the world (floating numbers), laid out in the object's local XY plane: x right,
// y up, read from the side its forward points away from. One em is fontSize x characterSize / 10
// world units. The anchor says which point of the text block sits at the object's origin; the
// alignment lines up the lines of a block of several.
class TextMesh : public Component {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  float characterSize() const { return characterSize_; }
  void SetCharacterSize(float size);
  TextAnchor anchor() const { return anchor_; }
  void SetAnchor(TextAnchor a);
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s);
  bool richText() const { return richText_; }
  void SetRichText(bool v);
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // An outline round every glyph, `width` a share of the font size (0 none).
  Color outlineColor() const { return outlineColor_; }
  float outlineWidth() const { return outlineWidth_; }
  void SetOutline(Color color, float width) {
    outlineColor_ = color;
    outlineWidth_ = width > 0 ? width : 0;
  }

  // The em size in world units (before the transform's scale).
  float emSize() const;
  // Glyphs in local units, origin at the object.
  const TextLayout& layout() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Changed() { ++version_; }

  std::string text_;
  int fontSize_ = 10;
  float characterSize_ = 1;
  TextAnchor anchor_ = TextAnchor::MiddleCenter;
  TextAlignment alignment_ = TextAlignment::Center;
  float lineSpacing_ = 1;
  FontStyle fontStyle_ = FontStyle::Normal;
  bool richText_ = true;
  Color color_ = Color::White();
  Color outlineColor_ = Color::Black();
  float outlineWidth_ = 0;

  uint64_t version_ = 1;
  mutable uint64_t layoutVersion_ = 0;
  mutable TextLayout layout_;
};

}  // namespace engine
