#pragma once

#include "platform/physics/particle_grid.h"
#include "platform/physics/particle_move_bounds.h"
#include "platform/physics/particle_row_batches.h"
#include "platform/physics/particle_world_contacts.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <vector>

namespace kast {

class ParticleBodies;
struct PhysicsBody;

// Solves the particles' contacts, with one another and with the world's bodies, in two passes.
//
// The velocities: every contact together as a velocity constraint with friction, warm-started from
// the last step, as Box2D solves its own. The world's contacts go first and the particles' pairs
// follow in the order of the cells, from the bottom row up, so the support comes up from the floor.
// A last sweep carries it the rest of the way, drop by drop from the bottom up: each drop changes
// as little as it must not to sink into the drops and floors it rests on, which have their
// velocity already, so however deep a pile is no drop ends the solve sinking into the one below.
// Bodies of the Box2D world take their share of the impulses before Box2D steps them.
//
// The moves: each particle's move this step (its velocity times the step) is then kept out of what
// it meets. A wall is a plane through its nearest point, which the wall lies wholly behind: the
// particle may end no deeper in it than a slop, or than it already was, and where a moving body
// and a standing one press a drop from both sides the standing one has the last word, so matter
// never leaves its container. Two drops likewise end no deeper in one another than they were.
// Overlaps deeper than a slop are pushed out a share per step. None of this becomes motion, so
// piles neither sink nor bounce; only what a particle still had into a wall that held it is taken
// from its velocity.
//
// Both passes take the contacts of drops that do not spin four at a time (ParticleRowBatches,
// ParticleMoveBounds), in an order that changes no drop's velocity or move by a bit from taking
// them one by one. The particles' pairs come as a list that stands for several steps: their fours
// are packed when the list is new, and while it stands each step only reads where the drops are
// now to turn each contact's normal, gap and target, the impulses staying in place for the warm
// start. The world's contacts, found afresh each step, are packed each step ahead of them.
class ParticleContactSolver {
public:
    static constexpr int kIterations = 6;
    static constexpr int kPushIterations = 3;

    // The particles are bodies 0 .. n-1 of the solve, with the velocity they have before
    // contacts; the world's bodies follow as their contacts name them.
    void Begin(const ParticleBodies& particles, b2Vec2 gravity, float dt);
    // Keeps the impulses of the list's solid pairs by key, for the next list to start from.
    void Keep(const std::vector<ParticleGrid::Pair>& pairs);
    // A new list's solid pairs, in the order of the cells (a pair's seq), warm-started from the
    // impulses kept.
    void AddPairs(const ParticleBodies& particles, const std::vector<ParticleGrid::Pair>& pairs, int solid);
    // Or the list that stands, facing as its drops are now, warm-started from its own impulses.
    void FollowPairs(const ParticleBodies& particles);
    // The world's contacts; each is told its other's number in the solve.
    void AddWorld(std::vector<ParticleWorldContacts::Contact>& contacts);
    // `upwards`: the particles from the bottom up, for the last sweep.
    void Solve(const std::vector<int>& upwards);
    // Keeps the world's impulses for the next step, gives each particle its velocity and each
    // world body the velocity Box2D's step will arrive at.
    void End(ParticleBodies& particles, const std::vector<ParticleWorldContacts::Contact>& contacts);
    // Keeps each particle's move (world units, this step) out of what it meets, as above.
    void Settle(ParticleBodies& particles, std::vector<b2Vec2>& moves);

private:
    enum Kind : uint8_t { kPlain, kRub, kFull };
    using Motion = ParticleMotion;
    struct Body {
        b2Body* body; // null for a particle
        PhysicsBody* record;
        b2Vec2 centre; // of mass
        float invInertia;
        bool pushed; // an impulse changed it
    };
    struct Constraint {
        int a;
        int b;
        b2Vec2 normal; // from b towards a
        float gap;     // between the surfaces at the start of the step; below 0 they overlap
        float target;  // normal speed a must at least have away from b: minus the gap per step
        float friction;
        float normalImpulse;
        float tangentImpulse;
        int turning; // in m_turning for a contact with the world or with a body that spins; else -1
        Kind kind;
        bool world;    // with the world's colliders rather than another particle
        bool standing; // with a static body
    };
    // Where a contact is, for those that need it.
    struct Turning {
        b2Vec2 point;
        b2Vec2 ra; // from each body's centre of mass
        b2Vec2 rb;
        float normalMass;
        float tangentMass;
    };
    struct Impulse {
        uint64_t key;
        float normal;
        float tangent;
        b2Vec2 direction; // the contact's normal then
    };
    // Contacts between bodies that do not spin, copied out for solving: without friction, and with.
    using Plain = ParticleRowBatches::Plain;
    using Rub = ParticleRowBatches::Rub;
    using Bound = ParticleMoveBounds::Bound;
    // A pair's circles, for following it.
    struct PairCircles {
        int first;
        int second;
        float touch;   // their radii together
        float radiusB; // the second's
    };
    // A drop resting on another drop or on the world, for the last sweep.
    struct Rest {
        int upper;
        int lower;
        b2Vec2 normal; // from the lower towards the upper
        float target;
    };

    int BodyIndex(b2Body* body);
    // The contact's kind, masses and how fast it may close; `point` is where it touches.
    void Prepare(Constraint& c, b2Vec2 point);
    // Where a contact that needs it touches, and its masses there.
    void Turn(Constraint& c, b2Vec2 point);
    float TargetOf(float gap) const;
    void WarmStart(Constraint& c, const Impulse& kept);
    // The contacts first .. last-1 into rows, those that turn into `full`; `sizes` gets the rows
    // of each kind. They are laid out as if they followed `after` rows of each kind.
    void Layout(int first, int last, const size_t (&after)[2], ParticleRowBatches& rows,
                std::vector<int>& full, size_t (&sizes)[2]);
    void Unsort(const ParticleRowBatches& rows);
    void Iterate();
    void Carry(const std::vector<int>& upwards);
    // Where the world body's point goes this step, with the velocity solved for it.
    b2Vec2 MoveOf(int body, b2Vec2 point) const;

    float m_dt = 0.02f;
    b2Vec2 m_gravity{0.0f, 0.0f};
    b2Vec2 m_up{0.0f, 1.0f}; // against gravity; zero without it
    int m_particles = 0;
    bool m_anySpin = false; // some particle turns (a gem): its pairs are solved in full
    bool m_newList = true;  // the pairs' fours and bounds are to be packed this step
    std::vector<Motion> m_motion;
    std::vector<Body> m_bodies;
    std::vector<Constraint> m_constraints; // the pairs (in cell order), then the world's contacts
    std::vector<Turning> m_turning;
    int m_pairCount = 0;
    std::vector<PairCircles> m_pairCircles; // per pair constraint
    ParticleRowBatches m_worldRows;
    ParticleRowBatches m_pairRows;
    std::vector<int> m_worldFull; // in m_constraints
    std::vector<int> m_pairFull;
    std::vector<int> m_full; // both
    ParticleMoveBounds m_worldBounds;
    ParticleMoveBounds m_pairBounds;
    std::vector<int> m_pairBoundSource; // per pair bound, its constraint
    std::vector<Rest> m_rests;
    std::vector<int> m_restStart; // per particle, its rests in m_restOrder
    std::vector<int> m_restOrder;
    std::vector<Impulse> m_kept[2]; // of the last solve: particle pairs, world contacts; by key
};

} // namespace kast
