#pragma once

#include <box2d/box2d.h>
#include <cstdint>
#include <vector>

namespace kast {

class Collider2D;
class LayerMatrix;
class ParticleBodies;
class ParticleGrid;
struct PhysicsBody;

// Where the particles meet the colliders of the Box2D world: walls, pins, the hero, rocks. Each
// fixture near the particles asks the cells for the particles around it; each circle it may reach
// gets Box2D's own manifold with it, which says what touches now (triggers on either side included,
// for the messages) and gives the solid contacts, with speculative ones for what the particle or
// the body may reach within the step, so that a fast drop cannot pass a thin pin.
//
// Each solid contact is also a plane through the wall's nearest point, which the wall lies wholly
// behind: the solve keeps every particle's move on its side of it, so that however a pile pushes,
// no drop is pushed through a wall. A contact deep enough to have the drop's centre inside the wall
// keeps the side it was met on, so a drop squeezed by a pin stays on its side of the pin rather
// than popping out the far one.
class ParticleWorldContacts {
public:
    // How much farther than its velocity takes it a particle may still be pushed in a step; walls
    // are looked for that much farther, and no move is longer.
    static constexpr float kMargin = 0.05f;

    // A fixture (or one child of a chain) of a body that Box2D steps.
    struct Other {
        b2Fixture* fixture;
        Collider2D* collider;
        b2Body* body;
        uint32_t id;
        int child;
        int layer;
        bool sensor;
        b2AABB box;
        float reach; // how far it may move this step
    };
    // A particle's circle touching a world collider now.
    struct Touch {
        uint64_t key; // the circle's collider id, then the other's
        int circle;
        int other; // in others()
        bool sensor;
        b2Vec2 normal; // from the particle towards the other
        b2Vec2 point;
        float separation;
        bool maybe; // not touching, but within a slop: it may still count if it touched before
    };
    // A solid contact of a particle's circle with a world collider, touching or within reach.
    struct Contact {
        uint64_t key; // the circle's collider id, then the piece of the other's
        int circle;
        int particle;
        b2Body* other;
        b2Vec2 normal; // from the world's shape towards the particle
        b2Vec2 point;
        float gap; // between the surfaces; below 0 they overlap
        float friction;
        int body; // the other's number in the solve, set by it
    };

    // The fixtures of `bodies` (none of them particles) near the particles, then what touches and
    // may touch: touches() and contacts(), each sorted by key.
    void Meet(const std::vector<PhysicsBody*>& bodies, const ParticleBodies& particles,
              const ParticleGrid& grid, const LayerMatrix& layers, float dt);

    // How far particle `p` may move this step: as far as walls were looked for around it.
    float Reach(const ParticleBodies& particles, size_t p) const;

    const std::vector<Other>& others() const { return m_others; }
    const std::vector<Touch>& touches() const { return m_touches; }
    std::vector<Contact>& contacts() { return m_contacts; }

private:
    struct Candidate {
        uint64_t key;
        int child;
        int circle;
        int other;
    };
    struct Side {
        uint64_t key;
        b2Vec2 normal;
    };
    void GatherOthers(const std::vector<PhysicsBody*>& bodies, const ParticleBodies& particles,
                      const ParticleGrid& grid, float dt);
    void FindCandidates(const ParticleBodies& particles, const ParticleGrid& grid, const LayerMatrix& layers);
    void Collide(const ParticleBodies& particles, const Candidate& c);
    // The normal a deep contact was met with, if it was there at the last step.
    const b2Vec2* KeptSide(uint64_t key, size_t& cursor) const;

    std::vector<Other> m_others;
    std::vector<Candidate> m_candidates;
    std::vector<Touch> m_touches;
    std::vector<Contact> m_contacts;
    std::vector<Side> m_sides; // normals of the last step's contacts, by key
    std::vector<Side> m_nextSides;
    size_t m_sideCursor = 0;
    float m_maxTravel = 0.0f; // the farthest any particle's velocity takes it this step
    float m_maxOther = 0.0f;  // and any body of the world near them moves
};

} // namespace kast
