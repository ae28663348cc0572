#pragma once

#include <box2d/box2d.h>
#include <cstddef>
#include <utility>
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
    // Where runs begin, rows of `plain` and `rub` in order (none: one run), so that the runs of
    // two sets of rows may be solved by turns. A run begins a four of its own.
    std::vector<size_t> plainRuns;
    std::vector<size_t> rubRuns;

    // Packs the contacts into fours; `motion[still]` is a body that does not move, which the lanes
    // left over name (by default the last).
    void Pack(const std::vector<ParticleMotion>& motion, int still);
    void Pack(const std::vector<ParticleMotion>& motion) {
        Pack(motion, static_cast<int>(motion.size()) - 1);
    }
    // The fours as packed, their normals, targets and impulses read again from `get(source)`
    // (which has `normal`, `target`, `normalImpulse` and `tangentImpulse`): contacts kept from
    // step to step keep their fours while only where they face changes.
    template <class Get> void Refresh(Get&& get);
    // One pass over every contact, as Box2D's velocity iteration: the plain ones, then the rubbing
    // ones; or those of one run (kAll: every run).
    static constexpr size_t kAll = ~size_t{0};
    void Iterate(ParticleMotion* motion) {
        IteratePlain(motion, kAll);
        IterateRub(motion, kAll);
    }
    void IteratePlain(ParticleMotion* motion, size_t run);
    void IterateRub(ParticleMotion* motion, size_t run);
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
    void PackList(const std::vector<Row>& rows, const std::vector<size_t>& runs,
                  const std::vector<ParticleMotion>& motion, int still, std::vector<Four>& out,
                  std::vector<size_t>& runFours, Fill&& fill);
    // The fours of a run, or all of them.
    template <class Four>
    static std::pair<Four*, Four*> Fours(std::vector<Four>& fours, const std::vector<size_t>& runs,
                                         size_t run) {
        if (run == kAll || run + 1 >= runs.size()) {
            return run == kAll || runs.empty()
                       ? std::pair{fours.data(), fours.data() + fours.size()}
                       : std::pair{fours.data() + fours.size(), fours.data() + fours.size()};
        }
        return {fours.data() + runs[run], fours.data() + runs[run + 1]};
    }

    std::vector<PlainFour> m_plain;
    std::vector<RubFour> m_rub;
    std::vector<size_t> m_plainRuns; // per run, its first four; then the end
    std::vector<size_t> m_rubRuns;
    std::vector<unsigned> m_stamp; // per body: the four it is in, plus one
    unsigned m_fours = 0;
};

template <class Get> void ParticleRowBatches::Refresh(Get&& get) {
    for (PlainFour& f : m_plain) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (f.row[lane] >= 0) {
                const auto& c = get(plain[static_cast<size_t>(f.row[lane])].source);
                f.nx[lane] = c.normal.x;
                f.ny[lane] = c.normal.y;
                f.target[lane] = c.target;
                f.impulse[lane] = c.normalImpulse;
            }
        }
    }
    for (RubFour& f : m_rub) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (f.row[lane] >= 0) {
                const auto& c = get(rub[static_cast<size_t>(f.row[lane])].source);
                f.nx[lane] = c.normal.x;
                f.ny[lane] = c.normal.y;
                f.target[lane] = c.target;
                f.normalImpulse[lane] = c.normalImpulse;
                f.tangentImpulse[lane] = c.tangentImpulse;
            }
        }
    }
}

} // namespace kast
