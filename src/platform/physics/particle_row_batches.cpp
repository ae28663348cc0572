/*
 * Solves particle contacts by sequential impulses, four in one vector, with the results of solving
 * them singly. Pack copies the rows into fours, starting a new one when a moving body would appear
 * twice or a run begins. The Iterate methods then update the caller's velocities in place and keep
 * the accumulated impulses in the fours, where each pass finds those of the last. The rows hold
 * the new impulses only after Unpack.
 */
#include "platform/physics/particle_row_batches.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kast {

namespace {

#if defined(__SSE2__)
// Four bodies' motions, lane by lane.
struct Lanes {
    __m128 vx;
    __m128 vy;
    __m128 invMass;
    __m128 w;
};

// Each load takes a whole ParticleMotion from v.x on, so the order and size of its fields matter
// here. The spin w comes along only so that Scatter can write it back unchanged.
Lanes Gather(const ParticleMotion* m, const int* index) {
    Lanes l{_mm_loadu_ps(&m[index[0]].v.x), _mm_loadu_ps(&m[index[1]].v.x), _mm_loadu_ps(&m[index[2]].v.x),
            _mm_loadu_ps(&m[index[3]].v.x)};
    _MM_TRANSPOSE4_PS(l.vx, l.vy, l.invMass, l.w);
    return l;
}

// Written back lane by lane in order: where lanes share a body it is one that does not move, and
// every lane has the same for it.
void Scatter(ParticleMotion* m, const int* index, Lanes l) {
    // After transposing back, each register holds one whole body, whatever its field is called:
    // l.vx is the body of lane 0.
    _MM_TRANSPOSE4_PS(l.vx, l.vy, l.invMass, l.w);
    _mm_storeu_ps(&m[index[0]].v.x, l.vx);
    _mm_storeu_ps(&m[index[1]].v.x, l.vy);
    _mm_storeu_ps(&m[index[2]].v.x, l.invMass);
    _mm_storeu_ps(&m[index[3]].v.x, l.w);
}

// The relative velocity of a on b along (x, y).
__m128 Along(const Lanes& a, const Lanes& b, __m128 x, __m128 y) {
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(a.vx, b.vx), x), _mm_mul_ps(_mm_sub_ps(a.vy, b.vy), y));
}

// An impulse along (x, y): a takes it, b the opposite.
void Push(Lanes& a, Lanes& b, __m128 impulse, __m128 x, __m128 y) {
    const __m128 sa = _mm_mul_ps(a.invMass, impulse);
    const __m128 sb = _mm_mul_ps(b.invMass, impulse);
    a.vx = _mm_add_ps(a.vx, _mm_mul_ps(sa, x));
    a.vy = _mm_add_ps(a.vy, _mm_mul_ps(sa, y));
    b.vx = _mm_sub_ps(b.vx, _mm_mul_ps(sb, x));
    b.vy = _mm_sub_ps(b.vy, _mm_mul_ps(sb, y));
}

// As the scalar solve's max(x, 0): a NaN gives 0.
__m128 Positive(__m128 x) {
    // The zero has to be the second operand, which _mm_max_ps returns when either one is a NaN.
    return _mm_max_ps(x, _mm_setzero_ps());
}

// -x, its sign bit flipped as a scalar negation does.
__m128 Negated(__m128 x) {
    return _mm_xor_ps(x, _mm_set1_ps(-0.0f));
}

// As std::clamp(v, lo, hi), to the bit: min(max(v, lo), hi).
__m128 Clamp(__m128 v, __m128 lo, __m128 hi) {
    // v stays the second operand so that ties and a NaN give back v itself, as std::clamp does.
    return _mm_min_ps(hi, _mm_max_ps(lo, v));
}
#else
float Positive(float x) {
    return x > 0.0f ? x : 0.0f; // a NaN gives 0
}
#endif

} // namespace

// Deals the rows out to lanes in their own order, never moving a later row forward to fill a gap.
// `fill` copies the fields that differ between the two kinds of row, or neutral ones when given
// null. Rows (0,1), (2,3), (1,4) with all bodies moving make two fours: the third row meets body 1
// again, so the first four keeps two idle lanes.
template <class Row, class Four, class Fill>
void ParticleRowBatches::PackList(const std::vector<Row>& rows, const std::vector<size_t>& runs,
                                  const std::vector<ParticleMotion>& motion, int still,
                                  std::vector<Four>& out, std::vector<size_t>& runFours, Fill&& fill) {
    runFours.clear();
    size_t run = 0;
    out.clear();
    // Starting at a full lane count makes the first row open a four, and leaves close nothing to
    // fill before that.
    int lane = kLanes;
    auto close = [&] {
        // Idle lanes get zero mass, target and impulse, so they solve to a zero impulse and push
        // nothing.
        for (; lane < kLanes && !out.empty(); ++lane) {
            Four& f = out.back();
            f.a[lane] = still;
            f.b[lane] = still;
            f.row[lane] = -1;
            fill(f, lane, nullptr);
        }
    };
    // Sharing is judged by the inverse mass at packing time; a body that goes from zero to nonzero
    // afterwards needs a new Pack.
    auto moving = [&](int body) { return motion[static_cast<size_t>(body)].invMass != 0.0f; };
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const size_t a = static_cast<size_t>(row.a);
        const size_t b = static_cast<size_t>(row.b);
        const bool shares =
            (moving(row.a) && m_stamp[a] == m_fours) || (moving(row.b) && m_stamp[b] == m_fours);
        const bool runStarts = run < runs.size() && runs[run] == r;
        if (lane == kLanes || shares || runStarts) {
            close();
            out.emplace_back();
            // The count goes up before the stamps are written, so a stamp of 0 means the body has
            // been in no four yet.
            ++m_fours;
            lane = 0;
        }
        // Several runs may begin at one row; all but the last of them are empty. With runs {0, 2,
        // 2} over four rows that share no moving body, runFours becomes {0, 1, 1, 2}, and run 1
        // spans from 1 to 1.
        for (; run < runs.size() && runs[run] == r; ++run) {
            runFours.push_back(out.size() - 1);
        }
        Four& f = out.back();
        f.a[lane] = row.a;
        f.b[lane] = row.b;
        f.row[lane] = static_cast<int>(r);
        fill(f, lane, &row);
        m_stamp[a] = m_fours;
        m_stamp[b] = m_fours;
        ++lane;
    }
    close();
    for (; run < runs.size(); ++run) {
        runFours.push_back(out.size()); // runs with no rows, at the end
    }
    // A run ends where the next entry begins, so the last run needs this one after it.
    runFours.push_back(out.size());
}

void ParticleRowBatches::Pack(const std::vector<ParticleMotion>& motion, int still) {
    // Stamps and count restart together, since an old stamp could otherwise match a new four's
    // number. The count then runs on from the plain list into the rubbing one, so stamps left by
    // the first cannot match in the second.
    m_stamp.assign(motion.size(), 0u);
    m_fours = 0;
    PackList(plain, plainRuns, motion, still, m_plain, m_plainRuns,
             [](PlainFour& f, int lane, const Plain* row) {
                 const Plain none{0, 0, {0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, -1};
                 const Plain& p = row != nullptr ? *row : none;
                 f.nx[lane] = p.normal.x;
                 f.ny[lane] = p.normal.y;
                 f.mass[lane] = p.mass;
                 f.target[lane] = p.target;
                 f.impulse[lane] = p.impulse;
             });
    PackList(rub, rubRuns, motion, still, m_rub, m_rubRuns, [](RubFour& f, int lane, const Rub* row) {
        const Rub none{0, 0, {0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1};
        const Rub& p = row != nullptr ? *row : none;
        f.nx[lane] = p.normal.x;
        f.ny[lane] = p.normal.y;
        f.mass[lane] = p.mass;
        f.target[lane] = p.target;
        f.friction[lane] = p.friction;
        f.normalImpulse[lane] = p.normalImpulse;
        f.tangentImpulse[lane] = p.tangentImpulse;
    });
}

// Rows are found by the index noted at packing, so `plain` and `rub` must keep their order from
// Pack until here.
void ParticleRowBatches::Unpack() {
    for (const PlainFour& f : m_plain) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (f.row[lane] >= 0) {
                plain[static_cast<size_t>(f.row[lane])].impulse = f.impulse[lane];
            }
        }
    }
    for (const RubFour& f : m_rub) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (f.row[lane] >= 0) {
                Rub& r = rub[static_cast<size_t>(f.row[lane])];
                r.normalImpulse = f.normalImpulse[lane];
                r.tangentImpulse = f.tangentImpulse[lane];
            }
        }
    }
}

// Every lane works as the one-by-one solve does, operation for operation, so that the velocities
// come out to the bit.
void ParticleRowBatches::IteratePlain(ParticleMotion* m, size_t run) {
    // The range points into m_plain itself, so the impulses stored below are there for the next
    // pass.
    const auto [begin, end] = Fours(m_plain, m_plainRuns, run);
#if defined(__SSE2__)
    for (PlainFour* f4 = begin; f4 != end; ++f4) {
        PlainFour& f = *f4;
        Lanes a = Gather(m, f.a);
        Lanes b = Gather(m, f.b);
        const __m128 nx = _mm_loadu_ps(f.nx);
        const __m128 ny = _mm_loadu_ps(f.ny);
        const __m128 old = _mm_loadu_ps(f.impulse);
        // The total is kept from going negative, not the change, so a later pass can take back
        // part of an earlier push. With mass 2, target 0 and a closing speed of 3, the impulse
        // goes from 0 to 6; if a then parts at 1, it drops to 4 and the change is -2.
        const __m128 impulse = Positive(_mm_sub_ps(
            old, _mm_mul_ps(_mm_loadu_ps(f.mass), _mm_sub_ps(Along(a, b, nx, ny), _mm_loadu_ps(f.target)))));
        _mm_storeu_ps(f.impulse, impulse);
        // Only the change is applied, as the velocities already hold the old impulse. An inverse
        // mass of 0 makes the push zero, which keeps walls still.
        Push(a, b, _mm_sub_ps(impulse, old), nx, ny);
        Scatter(m, f.a, a);
        Scatter(m, f.b, b);
    }
#else
    for (PlainFour* f4 = begin; f4 != end; ++f4) {
        PlainFour& f = *f4;
        for (int lane = 0; lane < kLanes; ++lane) {
            ParticleMotion& a = m[f.a[lane]];
            ParticleMotion& b = m[f.b[lane]];
            const b2Vec2 n(f.nx[lane], f.ny[lane]);
            // Both velocities are copied first, so that each side's change comes from the same
            // starting state.
            const b2Vec2 va = a.v;
            const b2Vec2 vb = b.v;
            const float old = f.impulse[lane];
            const float impulse = Positive(old - f.mass[lane] * (b2Dot(va - vb, n) - f.target[lane]));
            const float dn = impulse - old;
            f.impulse[lane] = impulse;
            a.v = va + (a.invMass * dn) * n;
            b.v = vb - (b.invMass * dn) * n;
        }
    }
#endif
}

// One mass serves both directions, which holds because these bodies do not spin: their resistance
// to a push is the same along the normal and the tangent.
void ParticleRowBatches::IterateRub(ParticleMotion* m, size_t run) {
    const auto [begin, end] = Fours(m_rub, m_rubRuns, run);
#if defined(__SSE2__)
    for (RubFour* f4 = begin; f4 != end; ++f4) {
        RubFour& f = *f4;
        // Friction first, bounded by what the normal impulse carries, as Box2D does.
        Lanes a = Gather(m, f.a);
        Lanes b = Gather(m, f.b);
        const __m128 nx = _mm_loadu_ps(f.nx);
        const __m128 ny = _mm_loadu_ps(f.ny);
        const __m128 tx = ny; // the tangent, the normal crossed with 1
        const __m128 ty = Negated(nx);
        const __m128 mass = _mm_loadu_ps(f.mass);
        const __m128 oldN = _mm_loadu_ps(f.normalImpulse);
        const __m128 oldT = _mm_loadu_ps(f.tangentImpulse);
        // The limit comes from the normal impulse as the last pass left it: friction 0.5 and an
        // impulse of 6 allow from -3 to 3. At a normal impulse of 0 the limit is 0, and any
        // tangent impulse still held is taken back.
        const __m128 maxFriction = _mm_mul_ps(_mm_loadu_ps(f.friction), oldN);
        const __m128 tangent =
            Clamp(_mm_sub_ps(oldT, _mm_mul_ps(mass, Along(a, b, tx, ty))), Negated(maxFriction), maxFriction);
        Push(a, b, _mm_sub_ps(tangent, oldT), tx, ty);
        // The velocities read here already include the friction push; measuring before it would
        // change the result. The normal goes last, so its correction is the one left standing.
        const __m128 normal = Positive(
            _mm_sub_ps(oldN, _mm_mul_ps(mass, _mm_sub_ps(Along(a, b, nx, ny), _mm_loadu_ps(f.target)))));
        Push(a, b, _mm_sub_ps(normal, oldN), nx, ny);
        _mm_storeu_ps(f.tangentImpulse, tangent);
        _mm_storeu_ps(f.normalImpulse, normal);
        Scatter(m, f.a, a);
        Scatter(m, f.b, b);
    }
#else
    for (RubFour* f4 = begin; f4 != end; ++f4) {
        RubFour& f = *f4;
        for (int lane = 0; lane < kLanes; ++lane) {
            ParticleMotion& a = m[f.a[lane]];
            ParticleMotion& b = m[f.b[lane]];
            const b2Vec2 n(f.nx[lane], f.ny[lane]);
            const b2Vec2 tangent = b2Cross(n, 1.0f);
            b2Vec2 va = a.v;
            b2Vec2 vb = b.v;
            const float mass = f.mass[lane];
            const float maxFriction = f.friction[lane] * f.normalImpulse[lane];
            const float oldT = f.tangentImpulse[lane];
            // std::clamp needs its lower bound no greater than its upper, so friction and the
            // starting normal impulse must not be negative. Positive keeps the impulse so from
            // then on.
            const float tangentImpulse =
                std::clamp(oldT - mass * b2Dot(va - vb, tangent), -maxFriction, maxFriction);
            const float dt = tangentImpulse - oldT;
            va += (a.invMass * dt) * tangent;
            vb -= (b.invMass * dt) * tangent;
            const float oldN = f.normalImpulse[lane];
            const float normalImpulse = Positive(oldN - mass * (b2Dot(va - vb, n) - f.target[lane]));
            const float dn = normalImpulse - oldN;
            va += (a.invMass * dn) * n;
            vb -= (b.invMass * dn) * n;
            f.tangentImpulse[lane] = tangentImpulse;
            f.normalImpulse[lane] = normalImpulse;
            a.v = va;
            b.v = vb;
        }
    }
#endif
}

} // namespace kast
