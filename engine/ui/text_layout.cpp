/*
 * Turns a string with simple tags into glyphs placed in a rectangle. ParseRichText yields styled
 * characters, BreakLines splits them into spans, Check tells how many lines stay and whether the
 * whole text fits, and LayoutText places the glyphs from the top line down. Best fit repeats
 * breaking and checking per whole size before the final pass. The scratch buffers are thread_local
 * and overwritten by the next call on the same thread.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/ui/utf8.h"

namespace engine {

// ---- rich text ----

namespace {

// Reads a '#' and three or four pairs of hex digits; without the fourth pair alpha stays 1. The
// pair 80 gives 8 * 16 + 0 = 128, stored as 128 / 255, about 0.5.
std::optional<Color> ParseHexColor(std::string_view s) {
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s[0] != '#') return std::nullopt;
  std::array<float, 4> c = {1, 1, 1, 1};
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int v = 0;
    for (size_t k = 1; k <= 2; ++k) {
      char ch = s[i + k];
      int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    c[i / 2] = static_cast<float>(v) / 255.0f;
  }
  return Color{c[0], c[1], c[2], c[3]};
}

std::optional<Color> NamedColor(std::string_view name) {
  struct Named {
    std::string_view name;
    const char* hex;
  };
  static constexpr std::array<Named, 16> kNames = {{{"black", "#000000"}, {"blue", "#0000FF"}, {"brown", "#A52A2A"},
                                                    {"cyan", "#00FFFF"}, {"green", "#008000"}, {"grey", "#808080"},
                                                    {"gray", "#808080"}, {"lime", "#00FF00"}, {"magenta", "#FF00FF"},
                                                    {"navy", "#000080"}, {"orange", "#FFA500"}, {"purple", "#800080"},
                                                    {"red", "#FF0000"}, {"silver", "#C0C0C0"}, {"white", "#FFFFFF"},
                                                    {"yellow", "#FFFF00"}}};
  // Names match exactly, in lower case; an unknown one makes ApplyTag refuse the tag, which then
  // shows as text.
  for (const Named& n : kNames)
    if (n.name == name) return ParseHexColor(n.hex);
  return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

bool AllDigits(std::string_view v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Bold is a count and colours are a stack, so tags can nest: closing an inner colour brings back
// the outer one.
struct TagState {
  int bold = 0;
  std::vector<Color> colors;
};

// Applies the tag between '<' and '>'; false when it is not one we read.
bool ApplyTag(std::string_view tag, TagState& state) {
  if (tag == "b") return ++state.bold, true;
  // A surplus closing tag stops at 0, so the next opening one still turns bold on.
  if (tag == "/b") return state.bold = std::max(0, state.bold - 1), true;
  // Accepted without effect, which keeps these tags from showing up in the text.
  if (tag == "i" || tag == "/i" || tag == "/size") return true;
  if (tag == "/color") {
    if (!state.colors.empty()) state.colors.pop_back();
    return true;
  }
  if (tag.starts_with("size=")) return AllDigits(Unquote(tag.substr(5)));
  if (tag.starts_with("color=")) {
    std::string_view v = Unquote(tag.substr(6));
    std::optional<Color> c = v.starts_with('#') ? ParseHexColor(v) : NamedColor(v);
    if (!c) return false;
    state.colors.push_back(*c);
    return true;
  }
  return false;
}

}  // namespace

void ParseRichText(std::string_view text, bool richText, FontStyle baseStyle, std::vector<StyledChar>& out) {
  out.clear();
  TagState state;
  size_t i = 0;
  while (i < text.size()) {
    if (richText && text[i] == '<') {
      size_t close = text.find('>', i + 1);
      size_t reopen = text.find('<', i + 1);
      // A tag must close within 40 characters and before another '<', so a stray '<' stays
      // ordinary text. ApplyTag comes last because it changes the state and may run only once the
      // rest holds.
      if (close != std::string_view::npos && close - i <= 40 && (reopen == std::string_view::npos || reopen > close) &&
          ApplyTag(text.substr(i + 1, close - i - 1), state)) {
        i = close + 1;
        continue;
      }
    }
    StyledChar c;
    // Next moves i past the bytes it reads, which is what advances the loop here.
    c.codepoint = utf8::Next(text, i);
    c.style = state.bold > 0 ? FontStyle::Bold : baseStyle;
    if (!state.colors.empty()) {
      c.hasColor = true;
      c.color = state.colors.back();
    }
    out.push_back(c);
  }
}

std::string StripRichText(std::string_view text) {
  std::vector<StyledChar> chars;
  ParseRichText(text, true, FontStyle::Normal, chars);
  std::string out;
  for (const StyledChar& c : chars) {
    uint32_t cp = c.codepoint;
    // Encodes back to UTF-8. 0xE9 takes the two-byte branch: 0xE9 >> 6 is 3, giving C3, and the
    // low six bits give A9.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// ---- layout ----

namespace {

// Slack for rounding in summed advances, so that a line which just fills the width is not wrapped
// or refused.
constexpr float kEpsilon = 1e-3f;

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0; }

struct Span {
  uint32_t first = 0, end = 0;  // characters [first, end)
  float width = 0;             // without trailing spaces
};

struct Breaks {
  std::vector<Span> lines;
  float maxWidth = 0;
  bool brokeWord = false;
};

// Returns kerning plus advance and makes this character the previous one. Kerning needs two glyphs
// of the same font, so there is none after a change of style or when previous is -1 at a line's
// start.
float CharAdvance(const StyledChar& c, int& glyph, int& previous, FontStyle& previousStyle, float size) {
  const Font& font = Font::Get(c.style);
  glyph = font.GlyphIndex(IsSpace(c.codepoint) ? ' ' : c.codepoint);
  float kern = previous >= 0 && previousStyle == c.style ? font.Kerning(previous, glyph, size) : 0.0f;
  previous = glyph;
  previousStyle = c.style;
  return kern + font.Advance(glyph, size);
}

// Wraps greedily in one pass. x is the pen with spaces counted and ink is the pen after the last
// visible character, so trailing spaces never count towards a line's width.
void BreakLines(const std::vector<StyledChar>& chars, float size, bool wrap, float maxWidth, Breaks& out) {
  out.lines.clear();
  out.maxWidth = 0;
  out.brokeWord = false;
  auto n = static_cast<uint32_t>(chars.size());
  uint32_t lineStart = 0;
  float x = 0, ink = 0;
  int64_t lastBreak = -1;  // a space where the line may break
  float inkAtBreak = 0;
  int previous = -1;
  FontStyle previousStyle = FontStyle::Normal;
  auto push = [&](uint32_t first, uint32_t end, float width) {
    out.lines.push_back({first, end, width});
    out.maxWidth = std::max(out.maxWidth, width);
  };
  uint32_t i = 0;
  while (i < n) {
    uint32_t cp = chars[i].codepoint;
    if (cp == '\n') {
      push(lineStart, i, ink);
      lineStart = ++i;
      x = ink = 0;
      lastBreak = -1;
      previous = -1;
      continue;
    }
    // Takes no width, so a CR LF pair makes one line break. It stays inside the span, and
    // LayoutText has to skip it as well.
    if (cp == '\r') {
      ++i;
      continue;
    }
    int glyph = 0;
    int savedPrevious = previous;
    FontStyle savedStyle = previousStyle;
    float advance = CharAdvance(chars[i], glyph, previous, previousStyle, size);
    if (IsSpace(cp)) {
      // Spaces hang past the edge; the line may break here.
      inkAtBreak = ink;
      lastBreak = i;
      x += advance;
      ++i;
      continue;
    }
    // Asking for ink keeps at least one visible character on each line; without it a glyph wider
    // than maxWidth would wrap for ever.
    if (wrap && x + advance > maxWidth + kEpsilon && ink > 0) {
      previous = savedPrevious;
      previousStyle = savedStyle;
      // Goes back to the last space, leaves it out of both lines and measures what follows again.
      // With characters 10 wide and maxWidth 45, "aa bb" overflows at the second b: the line is
      // "aa", 20 wide, and i returns to 3.
      if (lastBreak >= static_cast<int64_t>(lineStart)) {
        push(lineStart, static_cast<uint32_t>(lastBreak), inkAtBreak);
        i = lineStart = static_cast<uint32_t>(lastBreak) + 1;
      } else {
        out.brokeWord = true;
        push(lineStart, i, ink);
        lineStart = i;
      }
      x = ink = 0;
      lastBreak = -1;
      previous = -1;
      continue;
    }
    x += advance;
    ink = x;
    ++i;
  }
  // Pushed even when empty, so empty text has one line and a closing newline adds another.
  push(lineStart, n, ink);
}

float BlockHeight(size_t lines, float ascent, float descent, float lineAdvance) {
  if (lines == 0) return 0;
  // Descent counts as negative. With ascent 8, descent -2 and a line advance of 12, three lines
  // take 10 + 24 = 34.
  return ascent - descent + static_cast<float>(lines - 1) * lineAdvance;
}

struct Fit {
  size_t keptLines = 0;
  bool fits = true;
};

Fit Check(const Breaks& b, const TextSettings& s, float size, Rect area) {
  const Font& font = Font::Get(FontStyle::Normal);
  float ascent = font.Ascent(size), descent = font.Descent(size);
  float lineAdvance = font.LineHeight(size) * s.lineSpacing;
  Fit f;
  f.keptLines = b.lines.size();
  // Judged on all the lines before any are cut, so best fit does not accept a size that works only
  // by dropping lines.
  bool tall = BlockHeight(b.lines.size(), ascent, descent, lineAdvance) > area.h + kEpsilon;
  if (s.truncate)
    while (f.keptLines > 0 && BlockHeight(f.keptLines, ascent, descent, lineAdvance) > area.h + kEpsilon) --f.keptLines;
  f.fits = !b.brokeWord && !tall && b.maxWidth <= area.w + kEpsilon;
  return f;
}

// Rewraps `b` at the narrowest width that gives as many lines, none with a word broken. Greedy
// wrapping gives fewer or as many lines at a greater width, so the narrowest width is searched.
void Balance(const std::vector<StyledChar>& chars, float size, float maxWidth, Breaks& b) {
  // A single line has nothing to even out, and a broken word means the full width is already too
  // narrow.
  if (b.lines.size() < 2 || b.brokeWord) return;
  const size_t lines = b.lines.size();
  thread_local Breaks probe;
  // Expects b to be wrapped at maxWidth, so hi is at every step a width known to give this many
  // lines. Each step halves the gap: 400 is down to about 0.39 after ten.
  float lo = 0, hi = maxWidth;
  for (int step = 0; step < 16 && hi - lo > 0.5f; ++step) {
    float mid = (lo + hi) * 0.5f;
    BreakLines(chars, size, true, mid, probe);
    if (probe.lines.size() == lines && !probe.brokeWord)
      hi = mid;
    else
      lo = mid;
  }
  if (hi < maxWidth) BreakLines(chars, size, true, hi, b);
}

}  // namespace

void LayoutText(std::string_view text, const TextSettings& s, Rect area, TextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.width = out.height = 0;
  out.fits = true;
  out.fontSize = 0;
  thread_local std::vector<StyledChar> chars;
  thread_local Breaks breaks;
  ParseRichText(text, s.richText, s.style, chars);

  float size = s.fontSize;
  if (s.bestFit) {
    // hi is raised to at least 1 first, as std::clamp needs its bounds in order; a minimum above
    // the maximum becomes the maximum.
    int hi = std::max(s.maxSize, 1), lo = std::clamp(s.minSize, 1, hi);
    // Stands when no size fits, so the text is set at the smallest size and fits comes out false.
    size = static_cast<float>(lo);
    // The largest size at which the text fits, its lines wrapped or kept whole.
    auto search = [&](bool wrap) {
      // Counts down, so the first size that fits is the largest.
      for (int candidate = hi; candidate >= lo; --candidate) {
        BreakLines(chars, static_cast<float>(candidate), wrap, area.w, breaks);
        if (Check(breaks, s, static_cast<float>(candidate), area).fits) {
          size = static_cast<float>(candidate);
          return true;
        }
      }
      return false;
    };
    // Lines kept whole at that size stay whole when the text is wrapped below.
    if (!(s.wrap && s.shrinkBeforeWrap && search(false))) search(s.wrap);
  }
  // Leaves an empty layout with font size 0 and fits still true.
  if (!std::isfinite(size) || size <= 0) return;
  out.fontSize = size;

  // Broken again because the search leaves its last try in breaks, which may be of another size or
  // unwrapped.
  BreakLines(chars, size, s.wrap, area.w, breaks);
  if (s.balanceLines && s.wrap) Balance(chars, size, area.w, breaks);
  Fit fit = Check(breaks, s, size, area);
  out.fits = fit.fits;

  const Font& font = Font::Get(FontStyle::Normal);
  float ascent = font.Ascent(size), descent = font.Descent(size);
  float lineAdvance = font.LineHeight(size) * std::max(s.lineSpacing, 0.0f);
  size_t kept = fit.keptLines;
  // The height of the kept lines alone, so the alignment below places what is shown and not what
  // was cut.
  out.height = BlockHeight(kept, ascent, descent, lineAdvance);

  // Value 5 gives row 1 and column 2, middle right.
  int vertical = static_cast<int>(s.alignment) / 3;    // 0 upper, 1 middle, 2 lower
  int horizontal = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
  // y grows upwards and top is the block's upper edge. A block 40 high in an area from 0 to 100
  // gets (100 + 40) / 2 = 70 for the middle, leaving 30 above and below.
  float top = vertical == 0 ? area.y + area.h : vertical == 1 ? area.y + (area.h + out.height) * 0.5f : area.y + out.height;

  for (size_t li = 0; li < kept; ++li) {
    const Span& span = breaks.lines[li];
    TextLine line;
    line.width = span.width;
    line.baseline = top - ascent - static_cast<float>(li) * lineAdvance;
    line.firstGlyph = static_cast<uint32_t>(out.glyphs.size());
    out.width = std::max(out.width, span.width);
    // In an area 100 wide, a span of 60 starts 20 in when centred and 40 in when set right; its
    // trailing spaces do not shift it.
    float x = horizontal == 0 ? area.x : horizontal == 1 ? area.x + (area.w - span.width) * 0.5f : area.x + area.w - span.width;
    int previous = -1;
    FontStyle previousStyle = FontStyle::Normal;
    for (uint32_t i = span.first; i < span.end; ++i) {
      const StyledChar& c = chars[i];
      if (c.codepoint == '\r') continue;
      const Font& face = Font::Get(c.style);
      int glyph = face.GlyphIndex(IsSpace(c.codepoint) ? ' ' : c.codepoint);
      // Must stay in step with CharAdvance, or the glyphs drift from the widths the lines were
      // broken by.
      if (previous >= 0 && previousStyle == c.style) x += face.Kerning(previous, glyph, size);
      // Spaces move the pen but leave no glyph, so glyphCount counts visible characters only.
      if (!IsSpace(c.codepoint)) {
        LaidGlyph g;
        g.codepoint = c.codepoint;
        g.glyph = glyph;
        g.style = c.style;
        g.hasColor = c.hasColor;
        g.color = c.color;
        g.x = x;
        g.y = line.baseline;
        out.glyphs.push_back(g);
      }
      x += face.Advance(glyph, size);
      previous = glyph;
      previousStyle = c.style;
    }
    line.glyphCount = static_cast<uint32_t>(out.glyphs.size()) - line.firstGlyph;
    out.lines.push_back(line);
  }
}

Vec2 MeasureText(std::string_view text, const TextSettings& s) {
  thread_local std::vector<StyledChar> chars;
  thread_local Breaks breaks;
  ParseRichText(text, s.richText, s.style, chars);
  if (!std::isfinite(s.fontSize) || s.fontSize <= 0) return {};
  // With wrapping off the width of 0 is not looked at, and lines end only at newlines.
  BreakLines(chars, s.fontSize, false, 0, breaks);
  const Font& font = Font::Get(FontStyle::Normal);
  float lineAdvance = font.LineHeight(s.fontSize) * std::max(s.lineSpacing, 0.0f);
  return {breaks.maxWidth, BlockHeight(breaks.lines.size(), font.Ascent(s.fontSize), font.Descent(s.fontSize), lineAdvance)};
}

}  // namespace engine
