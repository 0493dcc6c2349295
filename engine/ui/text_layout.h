#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"
#include "engine/platform/screen.h"
#include "engine/ui/font.h"

namespace engine {

// Where text sits in its rectangle: vertical part first, as designers name it.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// One character after rich-text tags are read.
struct StyledChar {
  uint32_t codepoint = 0;
  FontStyle style = FontStyle::Normal;
  // A <color> tag's colour, else the text's own.
  bool hasColor = false;
  Color color;
};

// Reads <b>, <i>, <color=#RRGGBB[AA]|name> and <size=n> tags with their closing forms (italic
// and size are read and dropped); anything that is not a well-formed tag stays as text.
void ParseRichText(std::string_view text, bool richText, FontStyle baseStyle, std::vector<StyledChar>& out);
// The text without its tags.
std::string StripRichText(std::string_view text);

struct TextSettings {
  float fontSize = 40;
  FontStyle style = FontStyle::Normal;
  bool richText = true;
  // Multiplies the font's own baseline distance.
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Break lines at the rectangle's width (at spaces; inside a word only when it is too long).
  bool wrap = true;
  // Drop the lines that do not fit the rectangle's height.
  bool truncate = true;
  // Wrapped lines of even length: the block is wrapped at the narrowest width that keeps its
  // number of lines, so that no short word is left alone on the last line.
  bool balanceLines = false;
  // Best fit: the largest whole size between the two that fits the rectangle.
  bool bestFit = false;
  // Best fit looks first for a size at which every line fits unwrapped, so that lines broken by
  // hand shrink to stay whole; only when none does is the text wrapped.
  bool shrinkBeforeWrap = false;
  int minSize = 10;
  int maxSize = 40;
};

// A glyph placed at its pen position on the baseline, in the units of the layout rectangle.
struct LaidGlyph {
  uint32_t codepoint = 0;
  int glyph = 0;
  FontStyle style = FontStyle::Normal;
  bool hasColor = false;
  Color color;
  float x = 0, y = 0;
};

struct TextLine {
  uint32_t firstGlyph = 0, glyphCount = 0;
  float width = 0;
  float baseline = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;  // visible characters only (no spaces or breaks)
  std::vector<TextLine> lines;
  // The size used (the best fit when asked for).
  float fontSize = 0;
  // The widest line and the height of the lines kept.
  float width = 0, height = 0;
  // Everything fits the rectangle without a word broken or a line dropped.
  bool fits = true;
};

// Lays out `text` inside `area` (x, y of its lower-left corner, y up).
void LayoutText(std::string_view text, const TextSettings& settings, Rect area, TextLayout& out);
// Width and height of the text set in one block without a width limit.
Vec2 MeasureText(std::string_view text, const TextSettings& settings);

}  // namespace engine
