#pragma once

#include <box2d/box2d.h>
#include <cstdint>
#include <vector>

namespace kast {

class Collider2D;
class ContactQueue;
class LayerMatrix;

// Box2D makes no contact between two bodies that are both not dynamic, yet a trigger on a
// kinematic body (a pin's head riding with its pin) must see kinematic and static colliders. This
// pass finds those overlaps itself each step: for every trigger on a body that is not dynamic, a
// broad-phase query around its fixtures, then an exact shape test against the colliders of other
// non-dynamic bodies (never two static ones), with enter and exit events like the engine's own.
class TriggerOverlaps final : public b2QueryCallback {
public:
    void Track(Collider2D& trigger);
    // Stops querying around `trigger`; its overlaps end at the next update.
    void Untrack(Collider2D& trigger);
    // Stops following `collider`, as a trigger or as the other side, and queues the exits of its
    // current overlaps.
    void Drop(Collider2D& collider, ContactQueue& queue);
    void Update(b2World& world, const LayerMatrix& layers, ContactQueue& queue);
    size_t tracked() const { return m_tracked.size(); }

private:
    struct Pair {
        uint32_t lo;
        uint32_t hi;
        Collider2D* a;
        Collider2D* b;
        bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
        bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi; }
    };
    bool ReportFixture(b2Fixture* fixture) override;

    std::vector<Collider2D*> m_tracked;
    std::vector<Pair> m_pairs; // current overlaps, sorted
    std::vector<Pair> m_next;
    // The query under way.
    Collider2D* m_trigger = nullptr;
    b2Fixture* m_fixture = nullptr;
    const LayerMatrix* m_layers = nullptr;
};

} // namespace kast
