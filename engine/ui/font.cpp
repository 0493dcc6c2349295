/*
 * Reads TrueType faces through stb_truetype, gives their metrics scaled to a pixel size, and packs
 * rasterised glyphs into one shared atlas. FontAtlas::Find rounds the wanted size up to a baked
 * one and looks the glyph up; on a miss it measures the glyph, reserves a padded cell with Place
 * and lets the Font draw straight into the atlas pixels. An atlas that can grow no further is
 * wiped and refilled on demand. Without a readable face, metrics come from fixed fractions and
 * Find returns null.
 */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/ui/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/log.h"
#include "engine/platform/resource_file.h"
#include "engine/platform/shipped_files.h"

namespace engine {

// ---- faces ----

struct Font::Face {
  // stbtt_fontinfo points into these bytes, so they must stay unchanged and live as long as info
  // does.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float unitsPerEm = 2048;
  int ascent = 0, descent = 0, lineGap = 0;
  std::array<int, 128> asciiGlyph{};
};

namespace {

// Stand-in metrics when the font file is missing, as fractions of the em.
constexpr float kFallbackAscent = 0.76f;
constexpr float kFallbackDescent = -0.24f;
constexpr float kFallbackAdvance = 0.6f;

}  // namespace

std::filesystem::path Font::Directory() { return FontFolder(); }

const Font& Font::Get(FontStyle style) {
  // Both faces are read on the first call, whichever style it asks for.
  static Font normal(Directory() / "DejaVuSans.ttf");
  static Font bold(Directory() / "DejaVuSans-Bold.ttf");
  return style == FontStyle::Bold ? bold : normal;
}

Font::Font(std::filesystem::path path) : path_(std::move(path)) {
  auto face = std::make_unique<Face>();
  // A failed read leaves data empty; the offset then becomes -1 and the parser never sees a null
  // buffer.
  if (std::optional<std::string> bytes = ReadResourceFile(path_)) face->data.assign(bytes->begin(), bytes->end());
  int offset = face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    LogError("The font " + path_.string() + " cannot be read; text is measured on stand-in metrics and not drawn");
    return;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  // The scale for a one-pixel em is 1 / units per em, so its inverse recovers the units: 1/2048
  // gives 2048.
  float scale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  face->unitsPerEm = scale > 0 ? 1.0f / scale : 2048.0f;
  for (int c = 0; c < 128; ++c) {
    face->asciiGlyph[static_cast<size_t>(c)] = stbtt_FindGlyphIndex(&face->info, c);
  }
  face_ = std::move(face);
}

Font::~Font() = default;

bool Font::loaded() const { return face_ != nullptr; }

float Font::Ascent(float size) const { return face_ ? face_->ascent * size / face_->unitsPerEm : kFallbackAscent * size; }
float Font::Descent(float size) const {
  return face_ ? face_->descent * size / face_->unitsPerEm : kFallbackDescent * size;
}
float Font::LineGap(float size) const { return face_ ? face_->lineGap * size / face_->unitsPerEm : 0.0f; }

int Font::GlyphIndex(uint32_t cp) const {
  // Without a face the code point itself serves as the glyph number, capped so the cast cannot
  // turn negative.
  if (!face_) return static_cast<int>(std::min<uint32_t>(cp, 0x7FFFFFFF));
  if (cp < 128) return face_->asciiGlyph[cp];
  return stbtt_FindGlyphIndex(&face_->info, static_cast<int>(std::min<uint32_t>(cp, 0x10FFFF)));
}

float Font::Advance(int glyph, float size) const {
  if (!face_) return kFallbackAdvance * size;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face_->info, glyph, &advance, &bearing);
  return advance * size / face_->unitsPerEm;
}

float Font::Kerning(int left, int right, float size) const {
  if (!face_) return 0;
  return stbtt_GetGlyphKernAdvance(&face_->info, left, right) * size / face_->unitsPerEm;
}

Font::Box Font::BitmapBox(int glyph, float pixelSize) const {
  Box b;
  if (!face_) return b;
  float scale = pixelSize / face_->unitsPerEm;
  stbtt_GetGlyphBitmapBox(&face_->info, glyph, scale, scale, &b.x0, &b.y0, &b.x1, &b.y1);
  return b;
}

void Font::Rasterise(int glyph, float pixelSize, uint8_t* out, int w, int h, int stride) const {
  if (!face_ || w <= 0 || h <= 0) return;
  float scale = pixelSize / face_->unitsPerEm;
  stbtt_MakeGlyphBitmap(&face_->info, out, w, h, stride, scale, scale, glyph);
}

// ---- atlas ----

namespace {

// Must stay ascending, since BakeSize takes the first size that is large enough: 17 bakes at 24,
// and 200 falls back to 128.
constexpr std::array<int, 8> kBakeSizes = {12, 16, 24, 32, 48, 64, 96, 128};
constexpr int kPadding = 1;

}  // namespace

FontAtlas& FontAtlas::Shared() {
  static FontAtlas atlas;
  return atlas;
}

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kWidth) * kStartHeight, 0) {}

int FontAtlas::BakeSize(float pixelSize) {
  for (int s : kBakeSizes)
    if (static_cast<float>(s) >= pixelSize) return s;
  return kBakeSizes.back();
}

// Ends every AtlasGlyph pointer and position handed out before; the grown height is kept.
void FontAtlas::Reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  glyphs_.clear();
  penX_ = penY_ = rowHeight_ = 0;
  ++resets_;
  ++version_;
}

// Fills rows from left to right, each as tall as its tallest cell. With a width of 100, a cell of
// 50 after one of 60 opens a new row.
bool FontAtlas::Place(int w, int h, int& x, int& y) {
  if (w > width_ || h > kMaxHeight) return false;
  if (penX_ + w > width_) {
    penX_ = 0;
    penY_ += rowHeight_;
    rowHeight_ = 0;
  }
  // The width never changes here, so doubling the height only adds rows below and placed glyphs
  // keep their positions. The resize may move the buffer, so take pixel pointers after Place.
  while (penY_ + h > height_) {
    if (height_ >= kMaxHeight) return false;
    height_ *= 2;
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  }
  x = penX_;
  y = penY_;
  penX_ += w;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

const AtlasGlyph* FontAtlas::Find(FontStyle style, int glyph, float pixelSize) {
  const Font& font = Font::Get(style);
  if (!font.loaded() || glyph < 0) return nullptr;
  int baked = BakeSize(pixelSize);
  // Glyph in the low 32 bits, baked size from bit 32, bold at bit 40; a size of 256 or more would
  // run into the bold bit.
  uint64_t key = (static_cast<uint64_t>(style == FontStyle::Bold) << 40) | (static_cast<uint64_t>(baked) << 32) |
                 static_cast<uint32_t>(glyph);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.w > 0 ? &it->second : nullptr;

  AtlasGlyph g;
  g.bakedSize = baked;
  g.box = font.BitmapBox(glyph, static_cast<float>(baked));
  int w = g.box.x1 - g.box.x0, h = g.box.y1 - g.box.y0;
  // Blank glyphs such as the space are stored too, so they are measured only once between resets.
  if (w <= 0 || h <= 0) {
    glyphs_.emplace(key, g);
    return nullptr;
  }
  int x = 0, y = 0;
  if (!Place(w + 2 * kPadding, h + 2 * kPadding, x, y)) {
    // Full: start again; what is on screen bakes again as it is drawn.
    Reset();
    if (!Place(w + 2 * kPadding, h + 2 * kPadding, x, y)) return nullptr;
  }
  g.x = x + kPadding;
  g.y = y + kPadding;
  g.w = w;
  g.h = h;
  font.Rasterise(glyph, static_cast<float>(baked), pixels_.data() + static_cast<size_t>(g.y) * width_ + g.x, w, h,
                 width_);
  ++version_;
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
