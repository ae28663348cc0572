#pragma once

#include "platform/core/math.h"
#include "platform/physics/layer_matrix.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kast {

class Collider2D;
class ContactQueue;
struct PhysicsBody;

// Level matter is hundreds of small dynamic circles piled against one another. Box2D would keep a
// contact for every pair of them within its fixed 0.1 margin, an island and a broad-phase entry
// for each, eight iterations over every contact and a time-of-impact pass, which costs ten times
// what the rest of a step does. So particles (dynamic bodies marked as particles) are held out of
// Box2D altogether: their b2Bodies are disabled there, and this solver moves them.
//
// Before the Box2D step, Step() puts the particles into a grid of cells (so the cost grows with
// the particles, not their square) and, in one search, finds
// - the particle colliders that touch one another or the world's colliders now (triggers on
//   either side included), and queues enter and exit messages for the pairs that began or ended,
//   as Box2D does for the contacts its step begins with;
// - the particle pairs that touch or will touch within the step, and each particle's contacts
//   with the colliders of the Box2D world (walls, pins, the hero, rocks). All of them are solved
//   together as velocity constraints with friction, warm-started from the last step, so a pile on
//   a floor carries its weight down to the floor; overlaps are pushed apart by position only, so
//   piles neither sink nor bounce. Bodies of the Box2D world take their share of the impulses
//   before Box2D steps them; the particles move.
//
// Only circle colliders of a particle take part; anything else on a particle's body is carried
// along but meets nothing.
class ParticleSolver {
public:
    static constexpr int kIterations = 8;
    static constexpr int kPushIterations = 3;

    ParticleSolver();
    ~ParticleSolver();
    ParticleSolver(const ParticleSolver&) = delete;
    ParticleSolver& operator=(const ParticleSolver&) = delete;

    // `epoch` changes whenever a particle's body or fixture may have come or gone since the last call;
    // until it does, the particles are those found last time.
    // Before the Box2D step: queues the messages of what touches now, and moves the particles.
    void Step(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, const LayerMatrix& layers,
              b2Vec2 gravity, float dt, uint64_t epoch, ContactQueue& contacts);
    // The collider goes away for good: no exit is reported for its pairs.
    void Forget(const Collider2D& collider);

    // Pairs of particle colliders touching at the last step.
    int pairCount() const { return static_cast<int>(m_touching.size()); }

private:
    struct Shape;
    struct Other;
    struct Body;
    struct Constraint;
    struct Cells;
    struct WorldTouch;
    // A circle's place, copied out for finding which touch.
    struct Near {
        b2Vec2 centre;
        float radius;
        float reach;
        int layer;
        bool sensor;
    };
    struct Impulse {
        uint64_t key;
        float normal;
        float tangent;
    };
    struct Known {
        uint32_t id;
        Collider2D* collider; // null once forgotten
    };
    // A contact between bodies that do not spin, copied out for solving.
    struct Linear {
        int a;
        int b;
        b2Vec2 normal;
        float invMassA;
        float invMassB;
        float normalMass;
        float tangentMass;
        float target;
        float friction;
        float normalImpulse;
        float tangentImpulse;
        int source; // in m_constraints
    };
    // An overlap to push apart, copied out.
    struct Overlap {
        int a;
        int b;
        b2Vec2 normal;
        float invMassA;
        float invMassB;
        float mass;
        float speed; // it is pushed apart at
        float impulse;
    };
    struct WorldPair {
        uint64_t key; // particle collider id, then the other's
        Collider2D* particle;
        Collider2D* other;
        bool operator<(const WorldPair& o) const { return key < o.key; }
    };

    // The circle colliders of the particles in collider id order, the bodies they are on, and
    // each body's circles; found afresh when the epoch has changed.
    void Gather(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, uint64_t epoch);
    // The shapes' places now, and how far they may travel this step.
    static void Refresh(std::vector<Shape>& shapes, float dt);
    // The fixtures of the Box2D world, sorted into the cells they may reach a particle in.
    void GatherOthers(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, float dt, float radius,
                      float reach);
    int BodyIndex(b2Body* body, float dt);
    // The pairs of bodies (m_groups) that touch or may touch within the step, into m_pairs as
    // (first, second) group indices, in the order of the cells.
    // (`radius` and `reach`: the largest of any body.)
    void FindNearGroups(float radius, float reach);
    void SortPairs(const std::vector<std::pair<int, int>>& found, size_t count,
                   std::vector<std::pair<int, int>>& out);
    // Every world fixture whose box comes within `reach` of the shape's circle.
    // (`point` is the shape's place in the cells: itself, or its body's group.)
    template <class Visit>
    void ForEachOther(const Shape& s, int point, const LayerMatrix& layers, Visit&& visit);
    // What touches now (m_now) and what may touch within the step (m_pairs); gives the largest
    // reach of a body and the farthest a body's circles stand from its place.
    void FindMeetings(const LayerMatrix& layers, float& radius, float& reach);
    void AddParticlePairs(float dt);
    static void Prepare(Constraint& c, const Body& a, const Body& b, b2Vec2 point, float gap, float friction,
                        float dt);
    void MeetWorld(const LayerMatrix& layers, float dt);
    void WarmStart();
    void Sort();
    void Iterate();
    void Unsort();
    void PushApart();
    void Finish(float dt);
    void ReportPairs(ContactQueue& contacts);
    void ReportWorld(ContactQueue& contacts);

    std::vector<Shape> m_shapes; // those of the step under way (m_all, lent out)
    std::vector<Shape> m_all;
    std::vector<PhysicsBody*> m_held;
    std::vector<Shape> m_groups; // one place in the cells per body
    std::vector<int> m_groupStart;
    std::vector<int> m_groupShapes; // into m_all
    uint64_t m_epoch = ~0ull;
    std::vector<Other> m_others;
    std::vector<Body> m_bodies;
    std::vector<Constraint> m_constraints;
    std::vector<b2Vec2> m_v; // each body's velocity at the end of the step, as solved so far
    std::vector<float> m_w;  // and its spin, radians per second
    std::vector<Linear> m_plain;
    std::vector<Linear> m_rub;
    std::vector<uint8_t> m_kinds; // of each contact in solving order: plain, rubbing or in full
    std::vector<int> m_full;
    std::vector<Overlap> m_overlaps;
    std::vector<b2Vec2> m_push; // each body's push out of overlaps, which moves it this step only
    std::unique_ptr<Cells> m_cells;
    std::vector<int> m_otherStart; // per cell, into m_otherItems
    std::vector<int> m_otherItems;
    std::vector<Impulse> m_impulses[2]; // of the last solve: particle pairs, world contacts; by key
    std::vector<uint64_t> m_touching;   // pairs of particle collider ids touching at the last step
    std::vector<uint64_t> m_now;
    std::vector<WorldPair> m_worldTouching; // particles touching world colliders, sorted
    std::vector<WorldPair> m_worldNow;
    std::vector<WorldTouch> m_worldTouches; // particles touching world colliders now, for the report
    std::vector<std::pair<int, int>> m_found;
    std::vector<std::pair<int, int>> m_sortedFound; // circles found meeting, by the first, marked
    std::vector<Near> m_near;
    std::vector<std::pair<int, int>> m_pairs;
    std::vector<int> m_pairStart;
    std::vector<int> m_fill;
    std::vector<int> m_placed;
    std::vector<Known> m_known; // the colliders of m_touching, by id
    b2Vec2 m_gravity{0.0f, 0.0f};
};

} // namespace kast
