/*
 * Holds the settings of a text standing in the world and turns them into glyphs placed round the
 * object's origin. Each real change raises a version; layout() rebuilds only when that differs
 * from the version it last laid out, so several changes in a row cost one layout. While enabled,
 * the mesh is registered with its world's UiSystem, if there is one.
 */
#include "engine/ui/text_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

void TextMesh::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  Changed();
}

void TextMesh::SetFontSize(int size) {
  fontSize_ = std::max(size, 0);
  Changed();
}

void TextMesh::SetCharacterSize(float size) {
  // std::max(NaN, 0) gives back the NaN, so it is turned away first and the old size stays.
  if (!std::isfinite(size)) return;
  characterSize_ = std::max(size, 0.0f);
  Changed();
}

void TextMesh::SetAnchor(TextAnchor a) {
  anchor_ = a;
  Changed();
}

void TextMesh::SetAlignment(TextAlignment a) {
  alignment_ = a;
  Changed();
}

void TextMesh::SetLineSpacing(float spacing) {
  if (!std::isfinite(spacing)) return;
  lineSpacing_ = std::max(spacing, 0.0f);
  Changed();
}

void TextMesh::SetFontStyle(FontStyle s) {
  fontStyle_ = s;
  Changed();
}

void TextMesh::SetRichText(bool v) {
  richText_ = v;
  Changed();
}

float TextMesh::emSize() const { return static_cast<float>(fontSize_) * characterSize_ / 10.0f; }

const TextLayout& TextMesh::layout() const {
  if (layoutVersion_ == version_) return layout_;
  layoutVersion_ = version_;
  TextSettings s;
  s.fontSize = emSize();
  s.style = fontStyle_;
  s.richText = richText_;
  s.lineSpacing = lineSpacing_;
  s.wrap = false;
  s.truncate = false;
  // Lines aligned inside a block exactly as tall as the text.
  s.alignment = static_cast<TextAnchor>(static_cast<int>(alignment_));
  Vec2 size = MeasureText(text_, s);
  // Anchors run in rows of three: LowerCenter is 7, so column 1 and row 2, giving x = -width / 2
  // and y = 0, which puts the middle of the bottom edge on the origin.
  int horizontal = static_cast<int>(anchor_) % 3, vertical = static_cast<int>(anchor_) / 3;
  float x = horizontal == 0 ? 0 : horizontal == 1 ? -size.x * 0.5f : -size.x;
  float y = vertical == 0 ? -size.y : vertical == 1 ? -size.y * 0.5f : 0;
  LayoutText(text_, s, {x, y, size.x, size.y}, layout_);
  return layout_;
}

void TextMesh::OnEnable() {
  if (auto* ui = UiSystem::Of(gameObject().world())) ui->AddTextMesh(*this);
}

void TextMesh::OnDisable() {
  if (auto* ui = UiSystem::Of(gameObject().world())) ui->RemoveTextMesh(*this);
}

}  // namespace engine
