#pragma once

#include <box2d/box2d.h>
#include <cstddef>
#include <vector>

namespace kast {

// What the particle solve's iterations read of a body, side by side: sixteen bytes, one vector load.
struct ParticleMotion {
    b2Vec2 v; // its velocity at the end of the step, as solved so far
    float invMass;
    float w; // and its spin, radians per second
};

// The particle solve's contacts between bodies that do not spin, four at a time. Each contact's
// impulse depends on the velocities the contacts before it left, so the contacts are solved one by
// one; but four in a row that share no moving body do not see one another, and are solved together
// in the lanes of one vector, which comes to the very same velocities. A contact that shares a
// body with one already in the four starts the next four, the lanes left over solving nothing, so
// the order and every result stay those of solving them one by one. A body that does not move
// (a wall) is read by all and changed by none, and may stand in every lane.
class ParticleRowBatches {
public:
    static constexpr int kLanes = 4;

    // A contact along its normal alone, and one with friction as well.
    struct Plain {
        int a;
        int b;
        b2Vec2 normal; // from b towards a
        float mass;
        float target; // normal speed a must at least have away from b
        float impulse;
        int source; // the caller's
    };
    struct Rub {
        int a;
        int b;
        b2Vec2 normal;
        float mass;
        float target;
        float friction;
        float normalImpulse;
        float tangentImpulse;
        int source;
    };

    // The contacts, in the order they are solved: the plain ones, then the rubbing ones.
    std::vector<Plain> plain;
    std::vector<Rub> rub;

    // Packs the contacts into fours; `motion` holds every body and one more at its end that does
    // not move, which the lanes left over name.
    void Pack(const std::vector<ParticleMotion>& motion);
    // One pass over every contact, as Box2D's velocity iteration.
    void Iterate(ParticleMotion* motion);
    // The impulses solved, back into `plain` and `rub`.
    void Unpack();

private:
    struct PlainFour {
        int a[kLanes];
        int b[kLanes];
        float nx[kLanes];
        float ny[kLanes];
        float mass[kLanes];
        float target[kLanes];
        float impulse[kLanes];
        int row[kLanes]; // in `plain`; -1 for a lane left over
    };
    struct RubFour {
        int a[kLanes];
        int b[kLanes];
        float nx[kLanes];
        float ny[kLanes];
        float mass[kLanes];
        float target[kLanes];
        float friction[kLanes];
        float normalImpulse[kLanes];
        float tangentImpulse[kLanes];
        int row[kLanes];
    };
    // Where each contact of a list goes: a four and a lane, fours begun afresh where two would
    // share a moving body.
    template <class Row, class Four, class Fill>
    void PackList(const std::vector<Row>& rows, const std::vector<ParticleMotion>& motion,
                  std::vector<Four>& out, Fill&& fill);

    std::vector<PlainFour> m_plain;
    std::vector<RubFour> m_rub;
    std::vector<unsigned> m_stamp; // per body: the four it is in, plus one
    unsigned m_fours = 0;
};

} // namespace kast
