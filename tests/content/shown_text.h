#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace content_test {

// A label shows its language's text, whole, at `smallest` or larger, drawn from glyphs the font has;
// a title or a button caption broken over two lines reads as cramped.
inline void ExpectShown(engine::Text* label, const std::string& expected, const std::string& where,
                        float smallest) {
  ASSERT_NE(label, nullptr) << where;
  EXPECT_EQ(label->text(), expected) << where;
  EXPECT_TRUE(label->layout().fits) << where << ": \"" << label->text() << "\" overflows";
  EXPECT_GE(label->resolvedFontSize(), smallest - 0.01f) << where;
  if (where.ends_with("Title") || where.ends_with("Caption")) {
    EXPECT_EQ(label->layout().lines.size(), 1u) << where << ": \"" << label->text() << "\" wraps";
  }
  const engine::Font& font = engine::Font::Get(label->fontStyle());
  const std::string& s = label->text();
  for (size_t i = 0; i < s.size();) {
    const uint32_t c = engine::utf8::Next(s, i);
    if (c == '\n' || c == ' ') continue;
    EXPECT_NE(font.GlyphIndex(c), 0) << where << ": U+" << std::hex << c;
  }
}

}  // namespace content_test
