#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A rectangle in screen pixels: x, y of its bottom-left corner (y grows upwards), width, height.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    bool operator==(const Rect&) const = default;
};

// The device the game pretends to run on (--device).
struct ScreenProfile {
    int width = 1080;
    int height = 1920;
    float dpi = 420;
    // The part of the screen clear of notches and rounded corners.
    Rect safeArea{0, 0, 1080, 1920};
    std::string name = "phone";

    // Sides and dots per inch above this are refused.
    static constexpr int kMaxValue = 16384;

    // "phone" (1080x1920@420), "tall" (1080x2340@400, notch at the top), "tablet" (1536x2048@264)
    // or "WxH@DPI" such as "720x1280@320"; none for anything else.
    static std::optional<ScreenProfile> Parse(std::string_view text);
    static ScreenProfile Phone();
};

}  // namespace engine
