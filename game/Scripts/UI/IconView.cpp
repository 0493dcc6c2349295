/*
 * Turns the sprite name of an image into a tile colour and a symbol. Each LateUpdate compares the
 * name with the one last shown and, when it differs, looks up the new look and applies it to the
 * tile, the text and the lock picture.
 */
#include "game/Scripts/UI/IconView.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace {

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string FirstLetter(const std::string& s) {
  if (s.empty()) return "?";
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(s[0]))));
}

}  // namespace

IconView::Look IconView::LookOf(const std::string& sprite) {
  const std::string name = Lower(sprite);
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  const engine::Color white = engine::Color::White();
  if (has("lock")) return {"", engine::Color::FromHex("#8E97A8"), white, true};
  // The first match wins, so the order counts: "spike" contains "pike" and has to be tested before
  // it.
  if (has("spike")) return {"\xE2\x96\xB2", engine::Color::FromHex("#FF5A5F"), white};         // ▲
  if (has("saw")) return {"\xE2\x9A\x99", engine::Color::FromHex("#FF8A3D"), white};           // ⚙
  if (has("pike")) return {"\xE2\x87\x91", engine::Color::FromHex("#3DA5FF"), white};          // ⇑
  if (has("ball")) return {"\xE2\xAC\xA4", engine::Color::FromHex("#00B8D9"), white};          // ⬤
  if (has("jump")) return {"\xE2\x87\xA7", engine::Color::FromHex("#4CD964"), white};          // ⇧
  if (has("turn")) return {"\xE2\x86\xBB", engine::Color::FromHex("#F15BB5"), white};          // ↻
  if (has("trap")) return {"\xE2\x96\xA3", engine::Color::FromHex("#9B5DE5"), white};          // ▣
  // The null symbol tells Refresh to use the first letter, so "coin" shows "C".
  return {nullptr, engine::Color::FromHex("#8E97A8"), white, false};
}

void IconView::LateUpdate() { Refresh(); }

void IconView::Refresh() {
  engine::Image* image = tile.Get();
  if (!image || image->sprite() == shown_) return;
  shown_ = image->sprite();
  const Look look = LookOf(shown_);
  image->SetColor(look.tile);
  if (engine::Text* text = symbol.Get()) {
    std::string s = look.symbol ? look.symbol : FirstLetter(shown_);
    // A lock look blanks the text, since the lock picture takes its place.
    text->SetText(look.lock ? "" : s);
    text->SetColor(look.ink);
  }
  if (engine::GameObject* lock = lockPicture.Get()) lock->SetActive(look.lock);
}
