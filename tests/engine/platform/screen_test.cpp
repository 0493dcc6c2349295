/*
 * Checks that ScreenProfile::Parse accepts a known profile name or a width, height and dpi text,
 * and gives an empty optional for what it refuses. One table pairs accepted texts with the fields
 * they must produce, the other lists refused texts.
 */
#include "engine/platform/screen.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ScreenProfile, ParsesNamedProfilesAndCustomSizes) {
    struct Case {
        const char* text;
        int width, height;
        float dpi;
        Rect safeArea;
    };
    // The tall row has a safe area smaller than its screen: it starts at 60 and leaves 2340 - 60 -
    // 2180 = 100 at the far end.
    const Case cases[] = {
        {"phone", 1080, 1920, 420, {0, 0, 1080, 1920}},
        {"tall", 1080, 2340, 400, {0, 60, 1080, 2180}},
        {"tablet", 1536, 2048, 264, {0, 0, 1536, 2048}},
        {"720x1280@320", 720, 1280, 320, {0, 0, 720, 1280}},
        {"1x1@0.5", 1, 1, 0.5f, {0, 0, 1, 1}},
        {"16384x16384@16384", 16384, 16384, 16384, {0, 0, 16384, 16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<ScreenProfile> profile = ScreenProfile::Parse(c.text);
        ASSERT_TRUE(profile.has_value());
        EXPECT_EQ(profile->width, c.width);
        EXPECT_EQ(profile->height, c.height);
        EXPECT_EQ(profile->dpi, c.dpi);
        EXPECT_EQ(profile->safeArea, c.safeArea);
        EXPECT_EQ(profile->name, c.text);
    }
}

TEST(ScreenProfile, RefusesMalformedZeroNegativeAndAbsurdValues) {
    // The upper limit is inclusive: 16384 passes above, while a width or dpi of 16385 is refused
    // here.
    for (const char* text : {"", "Phone", "laptop", "720x1280", "720@320", "x1280@320", "720x@320", "720x1280@",
                             "0x1280@320", "720x0@320", "720x1280@0", "-720x1280@320", "720x-1280@320",
                             "720x1280@-1", "16385x1280@320", "720x1280@16385", "720x1280@inf", "720x1280@nan",
                             "99999999999x1@1", "720 x1280@320", "720x1280@320dpi", "720x1280x3@320", "@320x720"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ScreenProfile::Parse(text).has_value());
    }
}

}  // namespace
}  // namespace engine
