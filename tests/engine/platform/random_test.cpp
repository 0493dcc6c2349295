/*
 * Exercises the random generator and the identifier source through exact draws, range limits and
 * text layout. Two objects with the same seed are advanced in step, so a single extra or missing
 * draw in one would throw off the comparisons after it. Ranges are sampled many times from fixed
 * seeds, which makes each run see the same draws.
 */
#include "engine/platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace engine {
namespace {

TEST(Random, SameSeedGivesTheSameDrawsOnEveryPlatform) {
    Random a(1234), b(1234), c(1235);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        // One unequal draw is enough, since streams from different seeds may still agree on single
        // draws by chance.
        differs |= x != c.NextUInt();
        EXPECT_EQ(a.Range(0, 10), b.Range(0, 10));
        EXPECT_EQ(a.Range(-2.0f, 3.0f), b.Range(-2.0f, 3.0f));
    }
    EXPECT_TRUE(differs);

    a.InitState(1234);
    b.InitState(1234);
    EXPECT_EQ(a.Value(), b.Value());

    // The generator's defined output: the 10000th draw from the default seed.
    Random reference(5489);
    // Throws away 9999 draws so that the next is the 10000th, the value the C++ standard fixes for
    // std::mt19937 with its default seed 5489.
    for (int i = 0; i < 9999; ++i) reference.NextUInt();
    EXPECT_EQ(reference.NextUInt(), 4123659995u);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    EXPECT_EQ(Random::ToUnit(0), 0.0f);
    EXPECT_EQ(Random::ToUnit(UINT32_MAX), 1.0f);

    Random random(7);
    for (int i = 0; i < 20000; ++i) {
        float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        // Neither 0.1 nor 0.7 is exact in binary, so scaling a draw may round past an end; the
        // result must stay within the bounds all the same.
        float ranged = random.Range(0.1f, 0.7f);
        ASSERT_GE(ranged, 0.1f);
        ASSERT_LE(ranged, 0.7f);
        // Float bounds may be given in reverse: 5 to -5 covers the same values as -5 to 5.
        float reversed = random.Range(5.0f, -5.0f);
        ASSERT_GE(reversed, -5.0f);
        ASSERT_LE(reversed, 5.0f);
    }
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, IntRangesExcludeTheMaximumAndCoverEveryValue) {
    Random random(99);
    // An empty or reversed integer range gives its first argument.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);

    std::vector<int> counts(6, 0);
    for (int i = 0; i < 60000; ++i) {
        int value = random.Range(-3, 3);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 3);
        // Shifts the values -3 to 2 onto the indices 0 to 5.
        ++counts[value + 3];
    }
    // 60000 draws over 6 values make 10000 each. The standard deviation is about 91, so 600 leaves
    // more than six of them.
    for (int count : counts) EXPECT_NEAR(count, 10000, 600);

    for (int i = 0; i < 1000; ++i) {
        // The width of this range, 2^32 - 1, does not fit in an int, so it has to be computed
        // without signed overflow.
        EXPECT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
        EXPECT_EQ(random.Range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
    }
}

TEST(GuidSource, SeededIdentifiersRepeatAndHaveTheVersion4Layout) {
    GuidSource a(42), b(42), c(43);
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        Guid guid = a.Next();
        EXPECT_EQ(guid, b.Next());
        EXPECT_EQ(guid.HashCode(), Guid(guid).HashCode());
        std::string text = guid.ToString();
        ASSERT_EQ(text.size(), 36u);
        for (std::size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(text[at], '-');
        // Character 14 is the version digit. Character 19 carries the variant, whose top two bits
        // are 10, which leaves 8, 9, a and b.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string_view("89ab").find(text[19]), std::string_view::npos) << text;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef-"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_NE(a.Next(), c.Next());

    Guid known{0x0123456789ab4def, 0x8123456789abcdef};
    EXPECT_EQ(known.ToString(), "01234567-89ab-4def-8123-456789abcdef");
    // The hash folds the four 32-bit quarters by exclusive or: the first and third give
    // 0x80000000, the second and fourth 0x00008000, together 0x80008000, a negative int32_t.
    EXPECT_EQ(known.HashCode(), static_cast<int32_t>(0x01234567u ^ 0x89ab4defu ^ 0x81234567u ^ 0x89abcdefu));
}

}  // namespace
}  // namespace engine
