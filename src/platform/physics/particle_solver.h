#pragma once

#include "platform/core/math.h"
#include "platform/physics/layer_matrix.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace kast {

class Collider2D;
class ContactQueue;
struct PhysicsBody;

// Level matter is hundreds of small dynamic circles piled against one another. Box2D would keep a
// contact for every pair of them within its fixed 0.1 margin and solve each one with eight
// iterations and a time-of-impact pass, which costs ten times what the rest of a step does. So
// particles (circle fixtures on dynamic bodies marked as particles) meet one another here
// instead, and Box2D only sees them against everything else:
//
// - Before the Box2D step, Solve() finds the particle pairs that touch or will touch within the
//   step (a grid of cells, so the cost grows with the particles, not their square), adds the
//   contacts each particle has in Box2D with walls, pins and bodies, and solves all of them
//   together as velocity constraints with friction, warm-started from the last step, so a pile on
//   a floor carries its weight down to the floor. Box2D then integrates, and solves its own
//   contacts, which are already at rest.
// - After the step, Report() finds which particle colliders overlap (triggers included) and
//   queues enter and exit messages for the pairs that began or ended, as Box2D would have.
class ParticleSolver {
public:
    static constexpr int kIterations = 8;
    static constexpr int kPushIterations = 3;

    ParticleSolver();
    ~ParticleSolver();
    ParticleSolver(const ParticleSolver&) = delete;
    ParticleSolver& operator=(const ParticleSolver&) = delete;

    // A circle fixture of an enabled dynamic body marked as a particle.
    static bool IsParticleFixture(b2Fixture* fixture);

    void Solve(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, const LayerMatrix& layers,
               b2Vec2 gravity, float dt);
    // Right after the Box2D step: moves overlapping particles apart.
    void Relax(float dt);
    void Report(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, const LayerMatrix& layers,
                ContactQueue& contacts);
    // The collider goes away for good: no exit is reported for its pairs.
    void Forget(const Collider2D& collider);

    int pairCount() const { return static_cast<int>(m_touching.size()); } // touching at the last report

private:
    struct Shape;
    struct Body;
    struct Constraint;
    struct Cells;
    struct Impulse {
        uint64_t key;
        float normal;
        float tangent;
    };
    struct Known {
        uint32_t id;
        Collider2D* collider; // null once forgotten
    };

    // Circle fixtures of particles (solid ones only, or all) in collider id order.
    void Gather(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, bool solidOnly, float dt);
    int BodyIndex(b2Body* body, float dt);
    // For each shape, the later shapes within a cell of it that another shape may meet (another
    // body, colliding layers) and that `accept` takes, in id order, handed to `take`.
    template <class Accept, class Take>
    void ForEachNear(const LayerMatrix& layers, float reach, Accept&& accept, Take&& take);
    void AddParticlePairs(const LayerMatrix& layers, float dt);
    void AddWorldContacts(float dt);
    void WarmStart();
    void Iterate();
    void PushApart();
    void Finish(float dt);

    std::vector<Shape> m_shapes;
    std::vector<Body> m_bodies;
    std::vector<Constraint> m_constraints;
    std::unique_ptr<Cells> m_cells;
    std::vector<Impulse> m_impulses[2]; // of the last solve: particle pairs, world contacts; by key
    std::vector<uint64_t> m_touching;   // pairs of collider ids overlapping at the last report, sorted
    std::vector<uint64_t> m_now;
    std::vector<int> m_near;
    std::vector<Known> m_known; // the colliders of m_touching, by id
    b2Vec2 m_gravity{0.0f, 0.0f};
};

} // namespace kast
