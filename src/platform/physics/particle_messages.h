#pragma once

#include "platform/physics/particle_grid.h"

#include <cstdint>
#include <vector>

namespace kast {

class Collider2D;
class ContactQueue;
class ParticleBodies;
class ParticleWorldContacts;

// The enter and exit messages of the particles' contacts: what touches now against what touched at
// the last step, found before the step as Box2D reports what its step begins with, and delivered
// after it with Box2D's own. Both lists are sorted by key, so one walk finds the pairs that began
// and those that ended. A pair that touched keeps touching until it is a slop apart, so that drops
// at rest against one another do not flicker in and out.
class ParticleMessages {
public:
    // Pairs of particles' circles, sorted by their circles (which is key order).
    void ReportPairs(const ParticleBodies& particles, const std::vector<ParticleGrid::Pair>& pairs,
                     bool renumbered, ContactQueue& contacts);
    // Circles touching the world's colliders.
    void ReportWorld(const ParticleBodies& particles, const ParticleWorldContacts& world,
                     ContactQueue& contacts);
    // The collider goes away for good: no exit is reported for its pairs.
    void Forget(const Collider2D& collider);
    // Pairs of particle colliders touching at the last step.
    int pairCount() const { return static_cast<int>(m_touching.size()); }

private:
    struct Known {
        uint32_t id;
        Collider2D* collider; // null once forgotten
    };
    struct WorldPair {
        uint64_t key; // particle collider id, then the other's
        Collider2D* particle;
        Collider2D* other;
    };
    Collider2D* KnownOf(uint32_t id) const;

    std::vector<uint64_t> m_touching; // pairs of particle collider ids touching at the last step
    std::vector<uint64_t> m_now;
    std::vector<Known> m_known;             // the particles' colliders as of the last change, by id
    std::vector<WorldPair> m_worldTouching; // particles touching world colliders, sorted
    std::vector<WorldPair> m_worldNow;
};

} // namespace kast
