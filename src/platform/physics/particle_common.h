#pragma once

#include <cmath>
#include <cstdint>

// What the particle solver's stages share: how close is touching, how far they look ahead, and
// how a pair of colliders is named.
namespace kast::particle_common {

// Overlap left alone between two surfaces, as Box2D's own linear slop (world units).
inline constexpr float kSlop = 0.005f;
// Farthest a particle is looked ahead for another particle in a step; a faster one may pass a
// drop or two, never a wall. Keeps the cells small.
inline constexpr float kMaxPairReach = 0.03f;
// Farthest two particles are looked ahead for one another in a step, however fast: drops that
// fall faster as a heap may pass through one another when its front row lands.
inline constexpr float kMaxFastReach = 0.3f;
// Farthest a particle or a body of the world moves in a step, as Box2D's own limit (world units).
inline constexpr float kMaxTravel = 2.0f;

// A pair of colliders by their ids, the lower first: the key pairs sort and are kept by.
inline uint64_t PairKey(uint32_t lo, uint32_t hi) {
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Two surfaces' friction together, as Box2D mixes it.
inline float MixFriction(float a, float b) {
    return std::sqrt(a * b);
}

} // namespace kast::particle_common
