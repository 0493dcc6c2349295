#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

enum class FontStyle { Normal, Bold };

// One face of the game's font (DejaVu Sans, regular or bold), loaded on first use and kept for
// the process. Sizes are em sizes in whatever unit the caller lays text out in. Without the font
// file, layout still works on fixed stand-in metrics (one error line) and nothing is inked.
class Font {
 public:
  static const Font& Get(FontStyle style);
  // The folder the faces are read from: $TRAPFALL_FONT_DIR, the installed data folder's, the system's.
  static std::filesystem::path Directory();

  ~Font();
  bool loaded() const;
  const std::filesystem::path& path() const { return path_; }

  // vertical metrics: ascent above the baseline (positive), descent below it (negative)
  float Ascent(float size) const;
  float Descent(float size) const;
  float LineGap(float size) const;
  // Baseline to baseline.
  float LineHeight(float size) const { return Ascent(size) - Descent(size) + LineGap(size); }

  // glyphs (0 is the face's "missing glyph")
  int GlyphIndex(uint32_t codepoint) const;
  float Advance(int glyph, float size) const;
  float Kerning(int left, int right, float size) const;

  // Ink box of a glyph drawn at `pixelSize`, in pixels from the pen, y down as bitmaps are stored.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  Box BitmapBox(int glyph, float pixelSize) const;
  // One byte of coverage per pixel into `out` (w x h, rows `stride` bytes apart).
  void Rasterise(int glyph, float pixelSize, uint8_t* out, int w, int h, int stride) const;

 private:
  struct Face;
  explicit Font(std::filesystem::path path);

  std::filesystem::path path_;
  std::unique_ptr<Face> face_;
};

// Where a baked glyph sits in the atlas, in texels, and how it stands at its baked size.
struct AtlasGlyph {
  int x = 0, y = 0, w = 0, h = 0;
  // Ink box from the pen at the baked size (y down), as Font::Box.
  Font::Box box;
  int bakedSize = 0;
};

// The glyph bitmaps of every text on screen, one byte of coverage per texel, shared by the whole
// process. Glyphs are baked on first use at the nearest of a few sizes not below the size they
// are drawn at (then scaled down), so text stays crisp without a bake per size. Texel row 0 is
// the first row of the bitmap. When full, it is cleared and refilled (`resets` counts that).
class FontAtlas {
 public:
  static FontAtlas& Shared();

  // Null for a glyph without ink (a space) or without a font.
  const AtlasGlyph* Find(FontStyle style, int glyph, float pixelSize);
  static int BakeSize(float pixelSize);

  const uint8_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Advanced on every change of the bitmap (a renderer uploads again when it moves).
  uint64_t version() const { return version_; }
  uint64_t resets() const { return resets_; }
  size_t glyphCount() const { return glyphs_.size(); }

 private:
  FontAtlas();
  bool Place(int w, int h, int& x, int& y);
  void Reset();

  static constexpr int kWidth = 1024;
  static constexpr int kStartHeight = 512;
  static constexpr int kMaxHeight = 4096;
  std::vector<uint8_t> pixels_;
  int width_ = kWidth;
  int height_ = kStartHeight;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  uint64_t version_ = 1;
  uint64_t resets_ = 0;
  // style, baked size, glyph -> place; an empty glyph is stored with w == 0
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
};

}  // namespace engine
