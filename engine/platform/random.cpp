/*
 * Turns raw Mersenne Twister output into bounded floats, unbiased integers and version-4
 * identifiers. Both default constructors start from one 32-bit system seed, and the arithmetic
 * after that is fixed, so a sequence can be replayed from its seed. Each draw advances its engine,
 * which makes the number and order of calls part of the result.
 */
#include "engine/platform/random.h"

#include <chrono>

namespace engine {

namespace {

uint32_t SystemSeed() {
    try {
        std::random_device device;
        // The constructor and this call may both throw when no entropy source is available; the
        // clock's low 32 bits then serve as the seed.
        return device();
    } catch (...) {
        return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

}  // namespace

Random::Random() { InitState(SystemSeed()); }

float Random::Range(float min, float max) {
    double t = static_cast<double>(Value());
    // Interpolating this way lands exactly on both ends.
    double value = (1.0 - t) * static_cast<double>(min) + t * static_cast<double>(max);
    float result = static_cast<float>(value);
    // Reversed bounds are accepted, so they are sorted before the clamp.
    float lo = min < max ? min : max;
    float hi = min < max ? max : min;
    return result < lo ? lo : result > hi ? hi : result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first because the difference can exceed int: the full range from INT_MIN to INT_MAX
    // gives 4294967295.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply-and-reject: uniform without modulo bias.
    uint32_t threshold = static_cast<uint32_t>(-span) % span;
    // For a span of 6 the threshold is 2^32 mod 6 = 4: a product whose low half is below 4 is
    // redrawn, leaving 715827882 raw values for each result. One call may therefore use several
    // draws.
    for (;;) {
        uint64_t product = static_cast<uint64_t>(NextUInt()) * span;
        if (static_cast<uint32_t>(product) >= threshold) {
            return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
        }
    }
}

std::string Guid::ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    auto put = [&](uint64_t word, int fromNibble, int count) {
        // Nibble 0 is the word's top four bits (shift 60) and nibble 15 its lowest (shift 0).
        for (int i = fromNibble; i < fromNibble + count; ++i) text += kDigits[(word >> (60 - 4 * i)) & 0xf];
    };
    put(hi, 0, 8);
    text += '-';
    put(hi, 8, 4);
    text += '-';
    put(hi, 12, 4);
    text += '-';
    put(lo, 0, 4);
    text += '-';
    put(lo, 4, 12);
    return text;
}

int32_t Guid::HashCode() const {
    uint32_t folded = static_cast<uint32_t>(hi >> 32) ^ static_cast<uint32_t>(hi) ^ static_cast<uint32_t>(lo >> 32) ^
                      static_cast<uint32_t>(lo);
    return static_cast<int32_t>(folded);
}

GuidSource::GuidSource() { Seed(SystemSeed()); }

Guid GuidSource::Next() {
    // Braces evaluate left to right, so hi takes the first draw; changing the order would change
    // seeded identifiers.
    Guid guid{engine_(), engine_()};
    guid.hi = (guid.hi & ~uint64_t{0xf000}) | uint64_t{0x4000};                      // version 4
    // Keeps two random bits under the fixed 10, so this digit prints as 8, 9, a or b.
    guid.lo = (guid.lo & ~(uint64_t{0xc} << 60)) | (uint64_t{0x8} << 60);           // variant 10xx
    return guid;
}

}  // namespace engine
