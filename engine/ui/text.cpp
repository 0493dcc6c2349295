/*
 * Holds a text's settings and lays it out on demand. Setters raise a version number instead of
 * doing the work, and LayoutIn lays out again only when the version or the area differs from last
 * time. The preferred sizes bypass this cache and are measured on each call.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace engine {

void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  Changed();
}

void Text::SetFontSize(int size) {
  fontSize_ = std::max(size, 0);
  Changed();
}

void Text::SetFontStyle(FontStyle s) {
  fontStyle_ = s;
  Changed();
}

void Text::SetLineSpacing(float spacing) {
  // std::max below would let a NaN through, since comparisons with it are false.
  if (!std::isfinite(spacing)) return;
  lineSpacing_ = std::max(spacing, 0.0f);
  Changed();
}

void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  Changed();
}

void Text::SetSupportRichText(bool v) {
  richText_ = v;
  Changed();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  horizontal_ = m;
  Changed();
}

void Text::SetVerticalOverflow(VerticalWrapMode m) {
  vertical_ = m;
  Changed();
}

void Text::SetBalancedLines(bool v) {
  balanced_ = v;
  Changed();
}

void Text::SetShrinkBeforeWrap(bool v) {
  shrinkBeforeWrap_ = v;
  Changed();
}

void Text::SetResizeTextForBestFit(bool v) {
  bestFit_ = v;
  Changed();
}

void Text::SetResizeTextMinSize(int size) {
  minSize_ = std::max(size, 1);
  Changed();
}

void Text::SetResizeTextMaxSize(int size) {
  maxSize_ = std::max(size, 1);
  Changed();
}

TextSettings Text::settings() const {
  TextSettings s;
  s.fontSize = static_cast<float>(fontSize_);
  s.style = fontStyle_;
  s.richText = richText_;
  s.lineSpacing = lineSpacing_;
  s.alignment = alignment_;
  s.wrap = horizontal_ == HorizontalWrapMode::Wrap;
  s.truncate = vertical_ == VerticalWrapMode::Truncate;
  s.balanceLines = balanced_;
  s.bestFit = bestFit_;
  s.shrinkBeforeWrap = shrinkBeforeWrap_;
  // The pair is put in order here, so the two setters can be called in either order: minimum 50
  // with maximum 40 gives 40.
  s.minSize = std::min(minSize_, maxSize_);
  s.maxSize = maxSize_;
  return s;
}

const TextLayout& Text::LayoutIn(Rect area) const {
  // One layout is kept, so a call with another area overwrites what an earlier returned reference
  // shows. The versions start at 1 and 0, which forces the first layout.
  if (layoutVersion_ != version_ || !(layoutArea_ == area)) {
    LayoutText(text_, settings(), area, layout_);
    layoutVersion_ = version_;
    layoutArea_ = area;
  }
  return layout_;
}

const TextLayout& Text::layout() const {
  RectTransform* r = rectTransform();
  return LayoutIn(r ? r->rect() : Rect{});
}

float Text::preferredWidth() const {
  TextSettings s = settings();
  s.bestFit = false;
  return MeasureText(text_, s).x;
}

float Text::preferredHeight() const {
  TextSettings s = settings();
  s.bestFit = false;
  return MeasureText(text_, s).y;
}

}  // namespace engine
