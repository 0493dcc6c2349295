#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace engine {

// The one seeded generator behind every uniform draw. Results depend only on the seed
// (no library distributions, whose output differs between standard libraries).
class Random {
public:
    Random();  // seeded from the system
    explicit Random(uint32_t seed) { InitState(seed); }

    void InitState(uint32_t seed) { engine_.seed(seed); }

    uint32_t NextUInt() { return static_cast<uint32_t>(engine_()); }
    // In [0, 1], both ends included.
    float Value() { return ToUnit(NextUInt()); }
    // In [min, max], both ends included; the bounds may come in either order.
    float Range(float min, float max);
    // In [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);

    // Maps raw bits onto [0, 1]: 0 gives 0 and the largest value gives 1.
    static float ToUnit(uint32_t bits) { return static_cast<float>(bits / 4294967295.0); }

private:
    std::mt19937 engine_;
};

// A 128-bit identifier with the version-4 (random) layout.
struct Guid {
    uint64_t hi = 0;
    uint64_t lo = 0;

    // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower-case hexadecimal.
    std::string ToString() const;
    // The four 32-bit words folded together.
    int32_t HashCode() const;

    bool operator==(const Guid&) const = default;
};

// Fresh identifiers from their own generator, so a seeded run draws the same ones every time.
class GuidSource {
public:
    GuidSource();  // seeded from the system
    explicit GuidSource(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t seed) { engine_.seed(seed); }
    Guid Next();

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
