#pragma once

#include "platform/physics/layer_matrix.h"
#include "platform/physics/particle_bodies.h"
#include "platform/physics/particle_contact_solver.h"
#include "platform/physics/particle_grid.h"
#include "platform/physics/particle_messages.h"
#include "platform/physics/particle_world_contacts.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <vector>

namespace kast {

class Collider2D;
class ContactQueue;
struct PhysicsBody;

// Level matter is thousands of small dynamic circles piled against one another. Box2D would keep a
// contact for every pair of them within its fixed 0.1 margin, an island and a broad-phase entry
// for each, eight iterations over every contact and a time-of-impact pass, which costs ten times
// what the rest of a step does. So particles (dynamic bodies marked as particles) are held out of
// Box2D altogether: their b2Bodies wait on a shelf world that never steps, and this solver keeps
// their pose and velocity and moves them. The cost grows with the particles, not their square.
//
// Before the Box2D step, Step() runs its stages in turn:
// - gathering (ParticleBodies): the particles side by side, with the velocity gravity and drag give
//   them;
// - the grid and pairs (ParticleGrid): the particles sorted into cells, and the pairs of circles
//   that touch now or may touch within the step, with a skin to spare: the list stands from step to
//   step until a particle has moved (or may move this step) half the skin since it was found, or
//   particles, their colliders or the layers changed, and is found again whole then. While some
//   particle moves half a skin in a step (a pour) no list could stand, and it is found without;
// - the contacts with the world (ParticleWorldContacts): the same for the colliders of the Box2D
//   world (walls, pins, the hero, rocks);
// - the messages (ParticleMessages): enter and exit for the pairs that began or ended touching, as
//   Box2D reports the contacts its step begins with;
// - the solve (ParticleContactSolver): every contact together, as velocity constraints with
//   friction, and overlaps pushed apart;
// - then each particle moves, held by the walls it meets so that it never leaves its container,
//   and the cells are sorted again for the next step and for casts and overlaps, which find
//   particles through them.
//
// Only circle colliders of a particle take part; anything else on a particle's body is carried
// along but meets nothing and is found by nothing.
class ParticleSolver {
public:
    // The closest particle collider a segment crosses.
    struct RayHit {
        Collider2D* collider = nullptr;
        b2Vec2 point{0.0f, 0.0f};
        b2Vec2 normal{0.0f, 0.0f};
        float fraction = 1.0f;
    };

    // A dynamic particle comes into the solver, its pose and velocity with it, or leaves, and they
    // go back to its b2Body.
    void Add(PhysicsBody& pb);
    void Remove(PhysicsBody& pb);
    // A held particle's fixtures came or went, or its mass, drag, gravity or constraints changed.
    void ShapesChanged(PhysicsBody& pb) {
        m_bodies.ShapesChanged(pb);
        m_listed = false;
    }
    void SettingsChanged(PhysicsBody& pb) {
        m_bodies.SettingsChanged(pb);
        m_listed = false;
    }
    // A held particle's collider changed layer or surface.
    void ColliderChanged(const Collider2D& c) {
        m_bodies.ColliderChanged(c);
        m_listed = false;
    }
    // The collider goes away for good: no exit is reported for its pairs.
    void Forget(const Collider2D& collider) { m_messages.Forget(collider); }

    // Before the Box2D step: queues the messages of what touches now, and moves the particles.
    // `world` is every body Box2D keeps.
    void Step(const std::vector<PhysicsBody*>& world, const LayerMatrix& layers, b2Vec2 gravity, float dt,
              ContactQueue& contacts);

    // A held particle's pose and motion.
    ParticleBodies& bodies() { return m_bodies; }
    const ParticleBodies& bodies() const { return m_bodies; }
    // Moves a held particle, as game code does by its transform.
    void Teleport(PhysicsBody& pb, b2Vec2 position, float angle);
    // Writes the poses of the last step to the particles' transforms.
    void WriteBack() { m_bodies.WriteBack(); }

    // Casts and overlaps, over the layers of `mask`.
    bool RayCast(b2Vec2 p1, b2Vec2 p2, float maxFraction, uint32_t mask, RayHit& hit);
    // Colliders of circles overlapping a disc, or holding a point when `radius` is 0, each once;
    // `most` of them at most.
    void Overlap(b2Vec2 centre, float radius, uint32_t mask, size_t most, std::vector<Collider2D*>& out);

    int count() const { return m_bodies.count(); }
    // Pairs of particle colliders touching at the last step.
    int pairCount() const { return m_messages.pairCount(); }
    // Times the pairs were listed afresh, since the start.
    int64_t listings() const { return m_listings; }

private:
    // Sweeps out the particles that left, lists the circles again where they changed, and sorts
    // the cells again if anything moved or changed since they were sorted.
    bool Refresh();
    // Some circle has moved, or may move this step, half the list's skin since it was found.
    bool Strayed() const;
    // The skin a list found now may have: none while some particle moves half of it in a step.
    float SkinNow() const;
    void Move(float dt);

    ParticleBodies m_bodies;
    ParticleGrid m_grid;
    ParticleWorldContacts m_world;
    ParticleMessages m_messages;
    ParticleContactSolver m_solve;
    std::vector<ParticleGrid::Pair> m_pairs; // the list
    int m_solid = 0;                         // its solid pairs
    std::vector<b2Vec2> m_listedAt;          // each circle's centre when it was found
    float m_skin = 0.0f;                     // the list's
    LayerMatrix m_layers;                    // as of the list
    bool m_listed = false;                   // the list may stand
    int64_t m_listings = 0;
    std::vector<b2Vec2> m_moves;
    std::vector<int> m_upwards; // the particles in the order of the cells
    std::vector<int> m_circles; // an overlap's, while asking
    bool m_stale = true;        // the cells no longer agree with the particles
    bool m_fresh = true;        // nor with their numbers
    bool m_renumbered = true;   // since the last step
};

} // namespace kast
