/*
 * Turns a device description into a ScreenProfile. Preset names are matched first; other text is
 * cut at the x and the @ into two sides and a density, and a profile comes out only when all three
 * parse. Presets and custom sizes share one builder, which derives the safe area from the size.
 */
#include "engine/platform/screen.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

ScreenProfile Make(std::string name, int width, int height, float dpi, float insetTop = 0, float insetBottom = 0) {
    ScreenProfile profile;
    profile.width = width;
    profile.height = height;
    profile.dpi = dpi;
    // Rect counts y upwards, so the bottom inset becomes y and both insets come off the height:
    // "tall" gives {0, 60, 1080, 2180}.
    profile.safeArea = {0, insetBottom, static_cast<float>(width), static_cast<float>(height) - insetTop - insetBottom};
    profile.name = std::move(name);
    return profile;
}

std::optional<int> ParseSide(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "720px".
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value <= 0 || value > ScreenProfile::kMaxValue) return std::nullopt;
    return value;
}

std::optional<float> ParseDpi(std::string_view text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The fixed format still accepts "inf" and "nan", and a NaN would pass both range comparisons.
    if (!std::isfinite(value) || value <= 0 || value > static_cast<float>(ScreenProfile::kMaxValue)) return std::nullopt;
    return value;
}

}  // namespace

ScreenProfile ScreenProfile::Phone() { return Make("phone", 1080, 1920, 420); }

std::optional<ScreenProfile> ScreenProfile::Parse(std::string_view text) {
    if (text == "phone") return Phone();
    // A notch of 100 px at the top and a gesture bar of 60 px at the bottom.
    if (text == "tall") return Make("tall", 1080, 2340, 400, 100, 60);
    if (text == "tablet") return Make("tablet", 1536, 2048, 264);

    std::size_t by = text.find_first_of("xX");
    std::size_t at = text.find('@');
    // The order check also keeps at - by - 1 from wrapping; "720x1280@320" has by 3 and at 8, so
    // the height is 4 characters.
    if (by == std::string_view::npos || at == std::string_view::npos || at < by) return std::nullopt;
    std::optional<int> width = ParseSide(text.substr(0, by));
    std::optional<int> height = ParseSide(text.substr(by + 1, at - by - 1));
    std::optional<float> dpi = ParseDpi(text.substr(at + 1));
    if (!width || !height || !dpi) return std::nullopt;
    return Make(std::string(text), *width, *height, *dpi);
}

}  // namespace engine
