#pragma once

#include <cstdint>

namespace kast {

// The engine's seeded random source. Integer draws exclude the upper bound, float draws include
// both bounds, so tests and the solver replay a level exactly from its seed.
class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform over min..max-1; returns min when max <= min.
    static int Range(int min, int max);
    // Uniform over [min, max], both bounds included.
    static float Range(float min, float max);
    // Uniform over [0, 1].
    static float Value();
    static uint32_t NextU32();

private:
    static uint64_t s_state;
};

} // namespace kast
