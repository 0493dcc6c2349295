/*
 * Table-driven checks of small helpers on strings, floats and vectors. They are free of any world
 * or shared state, so each row stands alone and prints its input when it fails. Most rows sit at
 * the edges: empty and null text, numbers too large for an int, malformed UTF-8, reversed bounds
 * and an empty source range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "framework/Extensions/FloatExt.h"
#include "framework/Extensions/StringExt.h"
#include "framework/Extensions/SubstringExt.h"
#include "framework/Extensions/VectorExt.h"

namespace TandrelExtension {
namespace {

// Digits are joined across whatever stands between them: "a1b2c3" builds up 1, 12, 123. Text
// without digits gives 0, so 0 does not tell whether a digit was present.
TEST(StringExt, GetNumericPartConcatenatesEveryDigit) {
  struct Case {
    const char* text;
    int expected;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"Level", 0},
      {"Level 12", 12},
      {"a1b2c3", 123},
      {"007", 7},
      {"-5", 5},    // a sign is not a digit
      {"1.5", 15},  // nor is a decimal point
      {"2147483647", INT_MAX},
      // More digits than an int holds: the largest int, never a wrapped or undefined value.
      {"2147483648", INT_MAX},
      {"Level 99999999999999999999", INT_MAX},
      {"\xd9\xa3", 0},  // only ASCII digits count
  };
  for (const Case& c : cases) EXPECT_EQ(StringExt::GetNumericPart(c.text), c.expected) << '"' << c.text << '"';
}

// The text is read as UTF-8 and its UTF-16 code units are summed. "Hulvemo" gives 736, and a
// character outside the basic plane counts as both of its surrogates. A malformed byte counts as
// the replacement character 0xFFFD, so "a\xff" gives 97 + 65533 = 65630.
TEST(StringExt, GetASCIIValueSumsTheCharacterCodes) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"A", 65},
      {"Hulvemo", 72 + 117 + 108 + 118 + 101 + 109 + 111},
      {"\xc3\xa9", 0xE9},                       // one character, not its two bytes
      {"\xf0\x9f\x98\x80", 0xD83D + 0xDE00},    // outside the basic plane: two code units
      {"a\xff", 97 + 0xFFFD},                   // a malformed byte
  };
  for (const Case& c : cases) EXPECT_EQ(StringExt::GetASCIIValue(c.text), c.expected) << c.text;
}

TEST(StringExt, IsNullOrEmptyAndSubstringIsEmpty) {
  const char* missing = nullptr;
  const std::string* missingString = nullptr;
  const std::string empty, space = " ", word = "trap";
  EXPECT_TRUE(StringExt::IsNullOrEmpty(missing));
  EXPECT_TRUE(StringExt::IsNullOrEmpty(missingString));
  // A bare nullptr has to compile too, although it could convert to either kind of pointer.
  EXPECT_TRUE(StringExt::IsNullOrEmpty(nullptr));
  EXPECT_TRUE(StringExt::IsNullOrEmpty(""));
  EXPECT_TRUE(StringExt::IsNullOrEmpty(empty));
  // Whitespace counts as content; nothing is trimmed before the test.
  EXPECT_FALSE(StringExt::IsNullOrEmpty(space));
  EXPECT_FALSE(StringExt::IsNullOrEmpty(&word));
  EXPECT_FALSE(StringExt::IsNullOrEmpty("x"));

  EXPECT_TRUE(SubstringExt::isEmpty(missing));
  EXPECT_TRUE(SubstringExt::isEmpty(empty));
  EXPECT_FALSE(SubstringExt::isEmpty(space));
  EXPECT_FALSE(SubstringExt::isEmpty(word));
}

TEST(FloatExt, ClampInPlaceWithBoundsInEitherOrder) {
  struct Case {
    float value, a, b, expected;
  };
  for (Case c : {Case{5, 0, 10, 5}, Case{-1, 0, 10, 0}, Case{11, 0, 10, 10}, Case{11, 10, 0, 10}, Case{-1, 10, 0, 0},
                 Case{3, 3, 3, 3}, Case{-7, -2, -5, -5}}) {
    float value = c.value;
    // The value is changed through a reference. The bounds may come in either order: -7 between -2
    // and -5 becomes -5, the nearer end of the range.
    FloatExt::Clamp(value, c.a, c.b);
    EXPECT_EQ(value, c.expected) << c.value << " in " << c.a << ".." << c.b;
  }
}

TEST(FloatExt, RemapIsLinearAndUnclamped) {
  struct Case {
    float value, from1, to1, from2, to2, expected;
  };
  // The position in the source range is carried over to the target. For 8 in 10..0 that is (8 -
  // 10) / (0 - 10) = 0.2; for 2 in 0..10 onto 10..0 it is 10 - 0.2 * 10 = 8. Values outside the
  // source range run past the target as well.
  for (Case c : {Case{5, 0, 10, 0, 100, 50}, Case{15, 0, 10, 0, 100, 150}, Case{-5, 0, 10, 0, 100, -50},
                 Case{2, 0, 10, 10, 0, 8}, Case{8, 10, 0, 0, 1, 0.2f}, Case{0.5f, 0, 1, -1, 1, 0},
                 Case{4, 2, 2, 7, 9, 7}}) {  // an empty source range gives the target's start
    EXPECT_FLOAT_EQ(FloatExt::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.expected)
        << c.value << " from " << c.from1 << ".." << c.to1 << " to " << c.from2 << ".." << c.to2;
  }
}

TEST(VectorExt, NoRefOperationsReturnChangedCopies) {
  const engine::Vec3 v{1, 2, 3};
  EXPECT_EQ(VectorExt::SetYNoRef(v, 9), (engine::Vec3{1, 9, 3}));
  EXPECT_EQ(VectorExt::SetZNoRef(v, 9), (engine::Vec3{1, 2, 9}));
  EXPECT_EQ(VectorExt::AddZNoRef(v, -1), (engine::Vec3{1, 2, 2}));
  // The input still has its old components after the three calls, so each one worked on a copy.
  EXPECT_EQ(v, (engine::Vec3{1, 2, 3}));
}

}  // namespace
}  // namespace TandrelExtension
