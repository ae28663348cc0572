#pragma once

namespace kast::particle_limits {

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

} // namespace kast::particle_limits
