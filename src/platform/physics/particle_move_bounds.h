#pragma once

#include <box2d/box2d.h>
#include <cstddef>
#include <vector>

namespace kast {

// The bounds the particle solve keeps the particles' moves within, kept pass after pass, four at
// a time. Kept one by one, each bound sees what the bounds before it did to its particles; but two
// bounds on different particles do not see one another, whichever goes first. So each bound is put
// in the earliest round after every earlier bound on its particles, and the bounds of one round,
// which share no particle, are kept together in the lanes of one vector: every particle meets its
// bounds in the very order it did one by one, and ends where it did.
class ParticleMoveBounds {
public:
    static constexpr int kLanes = 4;

    // A contact as it bounds the moves: b is -1 for the world's bodies, which the moves do not move.
    struct Bound {
        int a;
        int b;
        b2Vec2 normal;
        float shareA; // of a correction
        float shareB;
        float gap;   // at the start of the step, less what the other moves towards a
        float least; // the gap it must keep
    };

    // In the order they are kept one by one.
    std::vector<Bound> bounds;

    // Puts the bounds in rounds and fours, for `particles` particles; the moves kept must have one
    // more at their end, which the lanes left over name.
    void Pack(size_t particles);
    // The fours as packed, their normals, gaps and least gaps read again from `bounds`, which
    // still bind the same particles in the same order.
    void Refresh();
    // One pass over every bound: each particle's move (world units) as far out as its bounds ask.
    void Keep(b2Vec2* moves) const;

private:
    struct Four {
        int a[kLanes];
        int b[kLanes]; // the spare particle for a wall
        float nx[kLanes];
        float ny[kLanes];
        float shareA[kLanes];
        float shareB[kLanes];
        float gap[kLanes];
        float least[kLanes];
        int bound[kLanes]; // in `bounds`; -1 for a lane left over
    };

    std::vector<Four> m_fours;
    std::vector<int> m_round;  // per bound
    std::vector<int> m_last;   // per particle: the round of its last bound so far
    std::vector<int> m_starts; // per round: its next free lane among the fours' lanes
};

} // namespace kast
