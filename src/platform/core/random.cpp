/*
 * Draws repeatable random numbers from one 64-bit state shared by the whole process. The ranged
 * and float draws all go through NextU32, which advances that state, so a replay needs the same
 * seed and the same order of calls.
 */
#include "platform/core/random.h"

namespace kast {

uint64_t Random::s_state = 0x853c49e6748fea9bULL;

void Random::InitState(uint64_t seed) {
    // splitmix64 scrambles small seeds into a well-spread starting state.
    uint64_t z = seed + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    s_state = z ^ (z >> 31);
}

uint32_t Random::NextU32() {
    // PCG-XSH-RR: small, fast and the same on every platform.
    uint64_t old = s_state;
    s_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
    auto rot = static_cast<uint32_t>(old >> 59U);
    // The mask turns a left shift by 32, undefined for this type, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

int Random::Range(int min, int max) {
    if (max <= min) {
        // Returns before drawing, so an empty range does not advance the sequence.
        return min;
    }
    auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Scales the draw instead of taking a remainder: with span 6, a draw of 0x80000000 picks 3,
    // and the largest draw picks 5.
    uint64_t pick = (static_cast<uint64_t>(NextU32()) * span) >> 32U;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(pick));
}

float Random::Value() { return static_cast<float>(static_cast<double>(NextU32()) / 4294967295.0); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

} // namespace kast
