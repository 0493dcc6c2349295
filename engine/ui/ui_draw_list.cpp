/*
 * Gathers the visible interface of a World into plain arrays, then turns them into one flat
 * triangle list. Build drives it: Collect walks the canvases and text meshes and appends items and
 * glyph quads, Normalise converts the glyph uvs from texels to shares of the atlas, and
 * Triangulate emits the vertices. That order matters, because the vertices copy the uvs as they
 * stand. Items and world texts refer to their glyphs by index ranges. Shapes pass through the work
 * buffers polygon_ and scratch_, which clipping swaps between before EmitPolygon cuts the result
 * into triangles.
 */
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// The shade of grey of the same brightness (the weights the renderer's picture greying uses).
Color Grey(Color c) {
  const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return {l, l, l, c.a};
}

// A local-to-screen map: origin plus the images of the local x and y unit vectors.
struct Affine {
  Vec2 o, x, y;
  Vec2 operator()(float lx, float ly) const { return o + x * lx + y * ly; }
};

// Flattens a matrix for content at z = 0: the origin is mapped as a point, so it takes the
// translation, and the axes as vectors, so they don't. The resulting z is dropped.
Affine AffineOf(const Mat4& m) {
  Vec3 o = m.MultiplyPoint3x4({0, 0, 0}), x = m.MultiplyVector({1, 0, 0}), y = m.MultiplyVector({0, 1, 0});
  return {{o.x, o.y}, {x.x, x.y}, {y.x, y.y}};
}

// Glyph quads of a layout, mapped through `map`; uvs in texels until the build ends.
// The outline: eight copies of every glyph pushed out round it in the outline colour, under the
// glyphs themselves.
struct GlyphOutline {
  Color color;
  float width = 0;  // a share of the font size
};

// Appends to `out` and never clears it, so callers take the list's size before and after to get
// their range. That count can't be derived from the layout: glyphs the atlas doesn't find are
// skipped and an outline multiplies the rest. `pixelSize` only picks the baked glyph; the quads
// keep the layout's units.
template <class Map>
void GlyphQuads(const TextLayout& layout, float pixelSize, Color base, Map&& map, std::vector<UiGlyphQuad>& out,
                GlyphOutline outline = {}) {
  FontAtlas& atlas = FontAtlas::Shared();
  static constexpr float kRing[8][2] = {{1, 0}, {0.707f, 0.707f}, {0, 1}, {-0.707f, 0.707f},
                                        {-1, 0}, {-0.707f, -0.707f}, {0, -1}, {0.707f, -0.707f}};
  const bool outlined = outline.width > 0 && outline.color.a > 0;
  // In layout units: a width of 0.1 at font size 20 pushes the copies out by 2. The 0.707 entries
  // of kRing keep the diagonal copies at that same distance.
  const float reach = outline.width * layout.fontSize;
  // Scaled by the text's alpha, so that the outline fades together with the glyphs.
  const Color ring{outline.color.r, outline.color.g, outline.color.b, outline.color.a * base.a};
  // Passes 0 to 7 are the ring and pass 8 the glyphs proper; without an outline only pass 8 runs.
  // The passes are the outer loop so that every glyph's ring comes before the first face, else a
  // letter's outline would cover its neighbour.
  for (int pass = outlined ? 0 : 8; pass <= 8; ++pass) {
    const float dx = pass < 8 ? kRing[pass][0] * reach : 0, dy = pass < 8 ? kRing[pass][1] * reach : 0;
    for (const LaidGlyph& g : layout.glyphs) {
      const AtlasGlyph* a = atlas.Find(g.style, g.glyph, pixelSize);
      if (!a) continue;
      // Layout units per baked pixel: a glyph baked at 40 for a font size of 20 gives 0.5, so the
      // quad keeps its size whatever size was baked.
      float k = layout.fontSize / static_cast<float>(a->bakedSize);
      float left = g.x + dx + static_cast<float>(a->box.x0) * k, right = g.x + dx + static_cast<float>(a->box.x1) * k;
      // The box counts y downwards while the layout's y points up, hence the subtraction.
      float top = g.y + dy - static_cast<float>(a->box.y0) * k, bottom = g.y + dy - static_cast<float>(a->box.y1) * k;
      UiGlyphQuad q;
      q.corners = {map(left, bottom), map(left, top), map(right, top), map(right, bottom)};
      q.uvMin = {static_cast<float>(a->x), static_cast<float>(a->y)};
      q.uvMax = {static_cast<float>(a->x + a->w), static_cast<float>(a->y + a->h)};
      // A <color> tag replaces the text's colour; the alpha of groups and fades still applies.
      if (pass < 8) q.color = ring;
      else q.color = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, g.color.a * base.a} : base;
      out.push_back(q);
    }
  }
}

// Must run once per collected list, as a second run would divide again. Collect refills the lists
// with texel uvs, which makes the next Build start right.
void Normalise(std::vector<UiGlyphQuad>& quads, float w, float h) {
  for (UiGlyphQuad& q : quads) {
    q.uvMin = {q.uvMin.x / w, q.uvMin.y / h};
    q.uvMax = {q.uvMax.x / w, q.uvMax.y / h};
  }
}

}  // namespace

// The vectors keep their capacity, so rebuilding each frame can reuse it. The work buffers are
// left out because their users clear them before filling.
void UiDrawList::Clear() {
  canvases_.clear();
  items_.clear();
  glyphs_.clear();
  worldTexts_.clear();
  worldGlyphs_.clear();
  vertices_.clear();
}

const uint8_t* UiDrawList::atlasPixels() const { return FontAtlas::Shared().pixels(); }
int UiDrawList::atlasWidth() const { return FontAtlas::Shared().width(); }
int UiDrawList::atlasHeight() const { return FontAtlas::Shared().height(); }
uint64_t UiDrawList::atlasVersion() const { return FontAtlas::Shared().version(); }

void UiDrawList::Build(World& world) {
  FontAtlas& atlas = FontAtlas::Shared();
  // A full atlas starts over mid-build; the second pass then bakes everything it needs afresh.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A changed reset count means that quads gathered before the reset point at texels which may
    // now hold other glyphs, so the whole collection is repeated.
    uint64_t resets = atlas.resets();
    Collect(world);
    if (atlas.resets() == resets) break;
  }
  // Read after collecting has ended, so that the uvs are divided by the size of the atlas they
  // finally refer to.
  auto w = static_cast<float>(atlas.width()), h = static_cast<float>(atlas.height());
  Normalise(glyphs_, w, h);
  Normalise(worldGlyphs_, w, h);
  Triangulate(world);
}

// Clears first, so a repeated attempt leaves nothing doubled. A world without a UiSystem ends with
// empty lists.
void UiDrawList::Collect(World& world) {
  Clear();
  UiSystem* ui = UiSystem::Of(world);
  if (!ui) return;

  for (Canvas* canvas : ui->CanvasesInDrawOrder()) {
    UiDrawCanvas entry;
    entry.canvas = canvas->Id();
    entry.sortingOrder = canvas->sortingOrder();
    entry.scaleFactor = canvas->scaleFactor();
    // An index, since items_ may move its storage while it grows. With 5 items before the walk and
    // 9 after it, the canvas owns items 5 to 8.
    entry.firstItem = static_cast<uint32_t>(items_.size());
    ui->Walk(*canvas, [&](const UiGraphicVisit& v) {
      UiDrawItem item;
      item.source = v.graphic.Id();
      item.corners = UiSystem::ScreenCorners(v.toWorld, v.localRect);
      item.screenRect = UiSystem::Bounds(item.corners);
      item.color = Mul(v.graphic.color(), v.graphic.tint());
      item.color.a *= v.inherited.alpha;
      item.clipped = v.inherited.clipped;
      item.clip = v.inherited.clip;
      if (auto* image = dynamic_cast<const Image*>(&v.graphic)) {
        item.kind = UiItemKind::Image;
        item.sprite = image->sprite();
        item.imageType = image->type();
        item.fillMethod = image->fillMethod();
        item.fillOrigin = image->fillOrigin();
        item.fillClockwise = image->fillClockwise();
        item.fillAmount = image->fillAmount();
        // A name that isn't among the pictures leaves `picture` false, and the image is then drawn
        // in its flat colour.
        if (!item.sprite.empty())
          if (const Rect* uv = ui->pictures().Find(image->sprite())) {
            item.picture = true;
            item.pictureUv = *uv;
          }
        // Guards the divisions below. The radius is capped at half the shorter side: 30 on a 100
        // by 40 image becomes 20, giving radiusU 0.2 and radiusV 0.5, which is a round corner
        // again once stretched to the image.
        if (v.localRect.w > 0 && v.localRect.h > 0) {
          const float r = std::min({image->cornerRadius(), v.localRect.w / 2, v.localRect.h / 2});
          item.radiusU = r / v.localRect.w;
          item.radiusV = r / v.localRect.h;
          item.lipV = image->lipHeight() / v.localRect.h;
          item.lipColor = image->lipColor();
          item.lipColor.a *= v.inherited.alpha;
        }
        // Has to follow the colour and lip assignments, since it converts their final values. Grey
        // keeps the alpha, so fades are unaffected.
        if (image->greyscale()) {
          item.greyscale = true;
          item.color = Grey(item.color);
          item.lipColor = Grey(item.lipColor);
        }
      } else if (auto* text = dynamic_cast<const Text*>(&v.graphic)) {
        item.kind = UiItemKind::Text;
        const TextLayout& layout = text->LayoutIn(v.localRect);
        Affine map = AffineOf(v.toWorld);
        // The length of the mapped y axis gives the scale even when the text is rotated. At a
        // scale of 2, a font size of 20 is baked at 40 pixels.
        float pixelsPerUnit = map.y.Length();
        item.firstGlyph = static_cast<uint32_t>(glyphs_.size());
        GlyphQuads(layout, layout.fontSize * pixelsPerUnit, item.color, map, glyphs_,
                   {text->outlineColor(), text->outlineWidth()});
        item.glyphCount = static_cast<uint32_t>(glyphs_.size()) - item.firstGlyph;
      } else {
        // Leaves only the callback, before the push below: graphics of other kinds get no item.
        return;
      }
      items_.push_back(std::move(item));
    });
    entry.itemCount = static_cast<uint32_t>(items_.size()) - entry.firstItem;
    canvases_.push_back(entry);
  }

  // May be null. World texts are then still listed, with glyphs baked for the default size, but
  // Triangulate draws none of them.
  Camera* camera = Camera::main(world);
  for (TextMesh* mesh : ui->textMeshes()) {
    if (!mesh->isActiveAndEnabled()) continue;
    const Transform& t = mesh->transform();
    UiWorldText entry;
    entry.source = mesh->Id();
    entry.localToWorld = Mat4::TRS(t.position(), t.rotation(), t.lossyScale());
    entry.layer = mesh->gameObject().layer();
    entry.firstGlyph = static_cast<uint32_t>(worldGlyphs_.size());
    // Bake at about the size it shows at through the main camera.
    float pixelSize = 32;
    if (camera) {
      float units = std::fabs(t.lossyScale().y) * mesh->emSize();
      // Half the height of the view in world units at the text's depth. In perspective that grows
      // with the distance, which is floored so that a text at or behind the camera doesn't give a
      // zero or negative size.
      float halfHeight = camera->orthographic()
                             ? camera->orthographicSize()
                             : std::max(camera->WorldToScreenPoint(t.position()).z, 1e-3f) *
                                   std::tan(camera->fieldOfView() * math::kDeg2Rad * 0.5f);
      // Em height as a share of the view's height, times its pixels: 0.5 units with a half height
      // of 5 on 1000 pixels gives 50.
      pixelSize = units * static_cast<float>(camera->pixelHeight()) / (2 * std::max(halfHeight, 1e-6f));
    }
    // The identity map leaves the quads in local units; Triangulate applies localToWorld and the
    // camera.
    GlyphQuads(mesh->layout(), pixelSize, mesh->color(), [](float x, float y) { return Vec2{x, y}; }, worldGlyphs_,
               {mesh->outlineColor(), mesh->outlineWidth()});
    entry.glyphCount = static_cast<uint32_t>(worldGlyphs_.size()) - entry.firstGlyph;
    worldTexts_.push_back(entry);
  }
}

// ---- triangles ----

namespace {

// Colour and `textured` are taken from `a` unblended, which suffices because a polygon's corners
// share them.
UiDrawVertex Lerp(const UiDrawVertex& a, const UiDrawVertex& b, float t) {
  UiDrawVertex v = a;
  v.position = a.position + (b.position - a.position) * t;
  v.uv = a.uv + (b.uv - a.uv) * t;
  return v;
}

// Keeps the part of the polygon on the inner side of one edge of the clip rectangle.
template <class Inside, class Cross>
void ClipEdge(const std::vector<UiDrawVertex>& in, std::vector<UiDrawVertex>& out, Inside inside, Cross cross) {
  // `in` and `out` must be different vectors, or this would empty the input. A polygon wholly
  // outside yields an empty result.
  out.clear();
  size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const UiDrawVertex& a = in[i];
    const UiDrawVertex& b = in[(i + 1) % n];
    bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    // The crossing is computed only when the ends lie on different sides, so their coordinates
    // differ and the divisions in the `cross` callbacks never meet a zero divisor.
    if (ia != ib) out.push_back(Lerp(a, b, cross(a, b)));
  }
}

// The outline of a filled image in its unit square (u right, v up), counter-clockwise or clockwise.
void FillOutline(const UiDrawItem& item, std::vector<Vec2>& out) {
  out.clear();
  // The fill amount counts only for the Filled type; other images are drawn whole. Zero or less
  // leaves the outline empty, which the caller takes as nothing to draw.
  float f = item.imageType == ImageType::Filled ? item.fillAmount : 1.0f;
  if (f <= 0) return;
  auto box = [&](float u0, float v0, float u1, float v1) { out = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}}; };
  if (f >= 1) return box(0, 0, 1, 1);
  switch (item.fillMethod) {
    case FillMethod::Horizontal:
      return item.fillOrigin == FillOrigin::Right ? box(1 - f, 0, 1, 1) : box(0, 0, f, 1);
    case FillMethod::Vertical:
      return item.fillOrigin == FillOrigin::Top ? box(0, 1 - f, 1, 1) : box(0, 0, 1, f);
    case FillMethod::Radial360: {
      // Angles are in degrees, counter-clockwise from the right; `dir` turns them the other way
      // for a clockwise fill.
      float start = item.fillOrigin == FillOrigin::Bottom ? -90.0f
                    : item.fillOrigin == FillOrigin::Right ? 0.0f
                    : item.fillOrigin == FillOrigin::Top   ? 90.0f
                                                           : 180.0f;
      float dir = item.fillClockwise ? -1.0f : 1.0f;
      float sweep = f * 360.0f;
      auto edgePoint = [](float degrees) {
        float a = degrees * math::kDeg2Rad;
        Vec2 d{std::cos(a), std::sin(a)};
        // Stretches the direction until its larger component is 0.5, which lands on the square's
        // border: 45 degrees gives the corner (1, 1), not a point on a circle.
        float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
        return Vec2{0.5f + d.x * t, 0.5f + d.y * t};
      };
      // The centre goes first because EmitPolygon fans from the first point. A sweep of over half
      // a turn isn't convex, yet every border point can be joined to the centre.
      out.push_back({0.5f, 0.5f});
      out.push_back(edgePoint(start));
      // The square's corners passed on the way (at 45 + 90k degrees).
      std::vector<float> corners;
      // From the top, clockwise, with f = 0.25, the sweep is 90: the corner at 45 degrees lies 45
      // along and is kept, the one at -45 lies 135 along and is not. The outline becomes centre,
      // (0.5, 1), (1, 1), (1, 0.5).
      for (int k = -8; k <= 8; ++k) {
        float corner = 45.0f + 90.0f * static_cast<float>(k);
        float along = (corner - start) * dir;
        // The margins drop a corner that coincides with either end, which would only repeat a
        // point.
        if (along > 1e-4f && along < sweep - 1e-4f) corners.push_back(along);
      }
      // Clockwise, the distances come out of the loop in falling order, and the outline needs them
      // rising.
      std::sort(corners.begin(), corners.end());
      for (float along : corners) out.push_back(edgePoint(start + along * dir));
      out.push_back(edgePoint(start + sweep * dir));
      return;
    }
  }
}

// A rounded rectangle filling the unit square, its corners of radius ru across and rv up.
void RoundedOutline(float ru, float rv, std::vector<Vec2>& out) {
  constexpr int kSteps = 5;
  out.clear();
  const Vec2 centres[4] = {{1 - ru, 1 - rv}, {ru, 1 - rv}, {ru, rv}, {1 - ru, rv}};
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= kSteps; ++i) {
      // Each corner spans a quarter turn, starting at the top right, in the order of `centres`.
      // Six points per corner make 24, running counter-clockwise round a convex shape.
      const float a = (static_cast<float>(corner) + static_cast<float>(i) / kSteps) * math::kPi * 0.5f;
      out.push_back({centres[corner].x + ru * std::cos(a), centres[corner].y + rv * std::sin(a)});
    }
}

}  // namespace

// Keeps the part of polygon_ (whose uvs are unit-square places, shifted down by `drop`) inside
// the fill box, by the same edge clipping as the masks use.
void UiDrawList::ClipToUnitRect(Rect box, float drop) {
  // The box moves down with the shape: the lower half with a drop of 0.1 keeps v from -0.1 to 0.4.
  // The four cuts alternate between the buffers and so end in polygon_.
  const float u0 = box.x, u1 = box.x + box.w, v0 = box.y - drop, v1 = box.y + box.h - drop;
  ClipEdge(polygon_, scratch_, [&](const UiDrawVertex& p) { return p.uv.x >= u0; }, [&](const UiDrawVertex& a, const UiDrawVertex& b) { return (u0 - a.uv.x) / (b.uv.x - a.uv.x); });
  ClipEdge(scratch_, polygon_, [&](const UiDrawVertex& p) { return p.uv.x <= u1; }, [&](const UiDrawVertex& a, const UiDrawVertex& b) { return (u1 - a.uv.x) / (b.uv.x - a.uv.x); });
  ClipEdge(polygon_, scratch_, [&](const UiDrawVertex& p) { return p.uv.y >= v0; }, [&](const UiDrawVertex& a, const UiDrawVertex& b) { return (v0 - a.uv.y) / (b.uv.y - a.uv.y); });
  ClipEdge(scratch_, polygon_, [&](const UiDrawVertex& p) { return p.uv.y <= v1; }, [&](const UiDrawVertex& a, const UiDrawVertex& b) { return (v1 - a.uv.y) / (b.uv.y - a.uv.y); });
}

// Cuts `polygon` in place, using scratch_ in between, so it must not be called with scratch_
// itself.
void UiDrawList::EmitPolygon(std::vector<UiDrawVertex>& polygon, bool clipped, Rect clip) {
  if (clipped) {
    float x0 = clip.x, x1 = clip.x + clip.w, y0 = clip.y, y1 = clip.y + clip.h;
    using V = const UiDrawVertex&;
    ClipEdge(polygon, scratch_, [&](V p) { return p.position.x >= x0; }, [&](V a, V b) { return (x0 - a.position.x) / (b.position.x - a.position.x); });
    ClipEdge(scratch_, polygon, [&](V p) { return p.position.x <= x1; }, [&](V a, V b) { return (x1 - a.position.x) / (b.position.x - a.position.x); });
    ClipEdge(polygon, scratch_, [&](V p) { return p.position.y >= y0; }, [&](V a, V b) { return (y0 - a.position.y) / (b.position.y - a.position.y); });
    ClipEdge(scratch_, polygon, [&](V p) { return p.position.y <= y1; }, [&](V a, V b) { return (y1 - a.position.y) / (b.position.y - a.position.y); });
  }
  // A fan about the first corner: a quad gives 0-1-2 and 0-2-3. Fewer than three corners left
  // after clipping give nothing, and writing `i + 1 <` avoids the unsigned wrap of `size() - 2`.
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    vertices_.push_back(polygon[0]);
    vertices_.push_back(polygon[i]);
    vertices_.push_back(polygon[i + 1]);
  }
}

void UiDrawList::EmitItem(const UiDrawItem& item) {
  if (item.kind == UiItemKind::Image) {
    const auto& c = item.corners;
    auto place = [&](Vec2 uv, Color color) {
      UiDrawVertex v;
      // Built from the bottom-left corner and the two edges leaving it, so rotated images work,
      // and a negative v lands below the image, as the lip needs.
      v.position = c[0] + (c[3] - c[0]) * uv.x + (c[1] - c[0]) * uv.y;
      v.uv = uv;
      v.color = color;
      return v;
    };
    if (item.radiusU > 0 && item.radiusV > 0) {
      // The lip first, a copy shifted down, then the rounded face; a fill cuts both to its box.
      const bool filled = item.imageType == ImageType::Filled && item.fillMethod != FillMethod::Radial360;
      Rect fill{0, 0, 1, 1};
      if (filled) {
        const float f = item.fillAmount;
        if (f <= 0) return;
        if (item.fillMethod == FillMethod::Horizontal)
          fill = item.fillOrigin == FillOrigin::Right ? Rect{1 - f, 0, f, 1} : Rect{0, 0, f, 1};
        else
          fill = item.fillOrigin == FillOrigin::Top ? Rect{0, 1 - f, 1, f} : Rect{0, 0, 1, f};
      }
      // Starts at the face when the lip has no height or is transparent.
      for (int layer = item.lipV > 0 && item.lipColor.a > 0 ? 0 : 1; layer < 2; ++layer) {
        const float drop = layer == 0 ? item.lipV : 0;
        RoundedOutline(item.radiusU, item.radiusV, rounded_);
        polygon_.clear();
        for (Vec2 uv : rounded_) polygon_.push_back(place({uv.x, uv.y - drop}, layer == 0 ? item.lipColor : item.color));
        if (filled) ClipToUnitRect(fill, drop);
        if (!polygon_.empty()) EmitPolygon(polygon_, item.clipped, item.clip);
      }
      return;
    }
    thread_local std::vector<Vec2> outline;
    FillOutline(item, outline);
    polygon_.clear();
    for (Vec2 uv : outline) {
      UiDrawVertex v = place(uv, item.color);
      if (item.picture) {
        // Replaces the unit-square uv after `place` has used it for the position. With a picture
        // at x 0.5 and width 0.1, uv.x = 1 becomes 0.6.
        v.uv = {item.pictureUv.x + uv.x * item.pictureUv.w, item.pictureUv.y + uv.y * item.pictureUv.h};
        v.textured = item.greyscale ? 3 : 2;
      }
      polygon_.push_back(v);
    }
    if (!polygon_.empty()) EmitPolygon(polygon_, item.clipped, item.clip);
    return;
  }
  for (uint32_t i = item.firstGlyph; i < item.firstGlyph + item.glyphCount; ++i) {
    const UiGlyphQuad& q = glyphs_[i];
    polygon_.clear();
    // The bottom corners take the larger v because the atlas stores a glyph's top row first.
    const Vec2 uvs[4] = {{q.uvMin.x, q.uvMax.y}, {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}};
    for (int k = 0; k < 4; ++k) polygon_.push_back({q.corners[static_cast<size_t>(k)], uvs[k], q.color, 1});
    EmitPolygon(polygon_, item.clipped, item.clip);
  }
}

void UiDrawList::Triangulate(World& world) {
  vertices_.clear();
  if (Camera* camera = Camera::main(world)) {
    for (const UiWorldText& text : worldTexts_) {
      if (!camera->SeesLayer(text.layer)) continue;
      for (uint32_t i = text.firstGlyph; i < text.firstGlyph + text.glyphCount; ++i) {
        const UiGlyphQuad& q = worldGlyphs_[i];
        polygon_.clear();
        const Vec2 uvs[4] = {{q.uvMin.x, q.uvMax.y}, {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}};
        bool behind = false;
        for (int k = 0; k < 4; ++k) {
          Vec2 l = q.corners[static_cast<size_t>(k)];
          Vec3 s = camera->WorldToScreenPoint(text.localToWorld.MultiplyPoint3x4({l.x, l.y, 0}));
          // One corner nearer than the near plane drops the whole glyph, since a point behind the
          // camera has no usable place on the screen.
          behind = behind || s.z < camera->nearClipPlane();
          polygon_.push_back({{s.x, s.y}, uvs[k], q.color, 1});
        }
        if (!behind) EmitPolygon(polygon_, false, {});
      }
    }
  }
  // Comes after the world texts so that the canvases are drawn over them; the order of items_ is
  // the drawing order.
  for (const UiDrawItem& item : items_) EmitItem(item);
}

}  // namespace engine
