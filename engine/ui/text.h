#pragma once
#include <cstdint>
#include <string>

#include "engine/platform/screen.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// Text on a canvas, set in its RectTransform. Sizes are canvas units (em size). With best fit
// the text takes the largest whole size between the minimum and maximum that fits its rectangle.
class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t);

  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  FontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(FontStyle s);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  // <b> and <color> tags honoured (and kept out of the measure), else shown as written.
  bool supportRichText() const { return richText_; }
  void SetSupportRichText(bool v);
  HorizontalWrapMode horizontalOverflow() const { return horizontal_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return vertical_; }
  void SetVerticalOverflow(VerticalWrapMode m);
  // Wrapped lines of even length rather than a full first line and a short last one.
  bool balancedLines() const { return balanced_; }
  void SetBalancedLines(bool v);

  // best fit
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool v);
  int resizeTextMinSize() const { return minSize_; }
  void SetResizeTextMinSize(int size);
  // Best fit shrinks the text to keep its lines whole before it wraps them.
  bool shrinkBeforeWrap() const { return shrinkBeforeWrap_; }
  void SetShrinkBeforeWrap(bool v);
  // The ceiling of best fit.
  int resizeTextMaxSize() const { return maxSize_; }
  void SetResizeTextMaxSize(int size);

  // An outline round every glyph, `width` a share of the font size (0 none), so that the text
  // reads on any background.
  Color outlineColor() const { return outlineColor_; }
  float outlineWidth() const { return outlineWidth_; }
  void SetOutline(Color color, float width) {
    outlineColor_ = color;
    outlineWidth_ = width > 0 ? width : 0;
  }

  // results
  // The layout in the element's own rectangle (relative to its pivot).
  const TextLayout& layout() const;
  const TextLayout& LayoutIn(Rect area) const;
  // The size actually used (the best fit when on).
  float resolvedFontSize() const { return layout().fontSize; }
  // Width and height of the text on one line per paragraph, at the font size.
  float preferredWidth() const;
  float preferredHeight() const;
  TextSettings settings() const;

 private:
  void Changed() { ++version_; }

  std::string text_;
  Color outlineColor_ = Color::Black();
  float outlineWidth_ = 0;
  int fontSize_ = 40;
  FontStyle fontStyle_ = FontStyle::Normal;
  float lineSpacing_ = 1;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool richText_ = true;
  HorizontalWrapMode horizontal_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_ = VerticalWrapMode::Truncate;
  bool balanced_ = false;
  bool bestFit_ = false;
  bool shrinkBeforeWrap_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;

  uint64_t version_ = 1;
  mutable uint64_t layoutVersion_ = 0;
  mutable Rect layoutArea_;
  mutable TextLayout layout_;
};

}  // namespace engine
