#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/mat4.h"
#include "engine/math/vec.h"
#include "engine/platform/screen.h"
#include "engine/ui/image.h"

namespace engine {

class World;

// One corner of an interface triangle, in screen pixels (origin bottom-left). Laid out as the
// renderer's interface vertex: position, atlas uv, colour, then 0 for a flat colour, 1 for
// colour times the font atlas's coverage, 2 for colour times the picture atlas, 3 for colour
// times the picture atlas's shades of grey.
struct UiDrawVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
  float textured = 0;
};

// A glyph's quad: corners bottom-left, top-left, top-right, bottom-right; uvs into the font atlas
// (0..1, v = 0 at the atlas's first row, which holds the glyph's top).
struct UiGlyphQuad {
  std::array<Vec2, 4> corners;
  Vec2 uvMin, uvMax;
  Color color;
};

enum class UiItemKind { Image, Text };

// One visible graphic of a canvas, in drawing order.
struct UiDrawItem {
  UiItemKind kind = UiItemKind::Image;
  ObjectId source;  // the Image or Text component
  // Screen pixels: bottom-left, top-left, top-right, bottom-right, and the box around them.
  std::array<Vec2, 4> corners;
  Rect screenRect;
  // Colour with the control's tint and the groups' alpha applied (texts: the text's colour).
  Color color;
  // images: the sprite's name, owned by the image (read it within the frame it was built in; a copy
  // here would be a heap block per long name per frame)
  std::string_view sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  float fillAmount = 1;
  // Rounded corners as shares of the width and the height; the lip under the shape as a share
  // of the height, in its own colour.
  float radiusU = 0, radiusV = 0;
  float lipV = 0;
  Color lipColor;
  // A picture of the renderer's atlas shown through the image (its uv rectangle there).
  bool picture = false;
  Rect pictureUv;
  // Shades of grey: the colours above are already grey, a picture is made grey when drawn.
  bool greyscale = false;
  // texts: their glyphs in glyphs()
  uint32_t firstGlyph = 0, glyphCount = 0;
  // A mask above clips it to this screen rectangle.
  bool clipped = false;
  Rect clip;
};

struct UiDrawCanvas {
  ObjectId canvas;
  int sortingOrder = 0;
  float scaleFactor = 1;
  uint32_t firstItem = 0, itemCount = 0;
};

// A 3D text: glyph quads in its local units (worldGlyphs), placed by its matrix.
struct UiWorldText {
  ObjectId source;  // the TextMesh
  Mat4 localToWorld;
  int layer = 0;
  uint32_t firstGlyph = 0, glyphCount = 0;
};

// What the interface looks like this frame, as plain data for a renderer: every canvas in
// drawing order with its visible graphics, text glyph quads, the 3D texts, and the whole as
// triangles (3D texts seen by the main camera first, projected to the screen, then the canvases).
class UiDrawList {
 public:
  void Build(World& world);
  void Clear();

  const std::vector<UiDrawCanvas>& canvases() const { return canvases_; }
  const std::vector<UiDrawItem>& items() const { return items_; }
  const std::vector<UiGlyphQuad>& glyphs() const { return glyphs_; }
  const std::vector<UiWorldText>& worldTexts() const { return worldTexts_; }
  const std::vector<UiGlyphQuad>& worldGlyphs() const { return worldGlyphs_; }
  const std::vector<UiDrawVertex>& vertices() const { return vertices_; }

  // The font atlas the uvs point into: one byte of coverage per texel, row by row.
  const uint8_t* atlasPixels() const;
  int atlasWidth() const;
  int atlasHeight() const;
  uint64_t atlasVersion() const;

 private:
  void Collect(World& world);
  void Triangulate(World& world);
  void EmitItem(const UiDrawItem& item);
  void EmitPolygon(std::vector<UiDrawVertex>& polygon, bool clipped, Rect clip);
  void ClipToUnitRect(Rect box, float drop);

  std::vector<UiDrawCanvas> canvases_;
  std::vector<UiDrawItem> items_;
  std::vector<UiGlyphQuad> glyphs_;
  std::vector<UiWorldText> worldTexts_;
  std::vector<UiGlyphQuad> worldGlyphs_;
  std::vector<UiDrawVertex> vertices_;
  std::vector<UiDrawVertex> polygon_, scratch_;
  std::vector<Vec2> rounded_;
};

}  // namespace engine
