/*
 * Limits how far each particle's move may carry it into its neighbours and walls, as one
 * Gauss-Seidel style pass over all bounds, done four bounds at a time. Pack sorts the bounds into
 * rounds in which no particle appears twice, and lays each round out in whole fours. Keep then
 * walks the fours in order, reading and correcting the caller's moves in place, so later rounds
 * see what earlier ones did. Refresh carries new values from `bounds` into the same layout between
 * passes. Pack has to run again whenever the particles, their order or their shares change.
 */
#include "platform/physics/particle_move_bounds.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kast {

// Bounds (0,1), (1,2) and (3, wall) get rounds 0, 1 and 0: the second waits for particle 1, the
// third waits for nobody.
void ParticleMoveBounds::Pack(size_t particles) {
    const int spare = static_cast<int>(particles);
    // With -1 as the last round, a particle's first bound lands in round 0.
    m_last.assign(particles, -1);
    m_round.resize(bounds.size());
    int rounds = 0;
    for (size_t k = 0; k < bounds.size(); ++k) {
        const Bound& b = bounds[k];
        int& lastA = m_last[static_cast<size_t>(b.a)];
        int round = lastA + 1;
        // A wall has no entry in m_last and holds nobody back, so many bounds against walls can
        // share a round.
        if (b.b >= 0) {
            int& lastB = m_last[static_cast<size_t>(b.b)];
            round = std::max(round, lastB + 1);
            lastB = round;
        }
        lastA = round;
        m_round[k] = round;
        rounds = std::max(rounds, round + 1);
    }
    // Each round takes whole fours, the lanes left over naming the spare particle: nothing is
    // missing there, and it never moves.
    m_starts.assign(static_cast<size_t>(rounds) + 1, 0);
    // Counts go one slot further on, so that the running sum below leaves each round's start in
    // its own slot.
    for (int r : m_round) {
        ++m_starts[static_cast<size_t>(r) + 1];
    }
    // Each count is rounded up to whole fours before it is added: rounds of 5 and 2 bounds start
    // at lanes 0 and 8, and the end is 12, which makes three fours.
    for (size_t r = 1; r < m_starts.size(); ++r) {
        m_starts[r] = m_starts[r - 1] + (m_starts[r] + kLanes - 1) / kLanes * kLanes;
    }
    Four spareFour;
    for (int lane = 0; lane < kLanes; ++lane) {
        spareFour.a[lane] = spare;
        spareFour.b[lane] = spare;
        spareFour.nx[lane] = spareFour.ny[lane] = spareFour.shareA[lane] = spareFour.shareB[lane] = 0.0f;
        spareFour.gap[lane] = 0.0f;
        // With no gap and no normal, -1 keeps what is missing below zero, so the lane corrects
        // nothing.
        spareFour.least[lane] = -1.0f;
        spareFour.bound[lane] = -1;
    }
    m_fours.assign(static_cast<size_t>(m_starts.back() / kLanes), spareFour);
    for (size_t k = 0; k < bounds.size(); ++k) {
        const Bound& b = bounds[k];
        // The start doubles as the round's next free lane. The last entry, the end, belongs to no
        // round and is not advanced.
        const int at = m_starts[static_cast<size_t>(m_round[k])]++;
        Four& f = m_fours[static_cast<size_t>(at / kLanes)];
        const int lane = at % kLanes;
        f.a[lane] = b.a;
        // Keep subtracts the spare's move from a's as it would any other particle's, so that move
        // must be zero for a wall to count as standing still. The zero share below keeps it so.
        f.b[lane] = b.b >= 0 ? b.b : spare;
        f.nx[lane] = b.normal.x;
        f.ny[lane] = b.normal.y;
        f.shareA[lane] = b.shareA;
        f.shareB[lane] = b.b >= 0 ? b.shareB : 0.0f;
        f.gap[lane] = b.gap;
        f.least[lane] = b.least;
        f.bound[lane] = static_cast<int>(k);
    }
}

// Particle indices and shares are not read again; a change in those needs Pack.
void ParticleMoveBounds::Refresh() {
    for (Four& f : m_fours) {
        for (int lane = 0; lane < kLanes; ++lane) {
            if (f.bound[lane] < 0) {
                continue;
            }
            const Bound& b = bounds[static_cast<size_t>(f.bound[lane])];
            f.nx[lane] = b.normal.x;
            f.ny[lane] = b.normal.y;
            f.gap[lane] = b.gap;
            f.least[lane] = b.least;
        }
    }
}

// A lane whose bound holds adds nothing (a zero) to its particles' moves, which leaves them as they
// were, as the one-by-one keeping does by leaving them alone.
void ParticleMoveBounds::Keep(b2Vec2* d) const {
#if defined(__SSE2__)
    // A b2Vec2 is two floats, so one double-sized load takes a whole move; the shuffles then part
    // the x's from the y's.
    auto gather = [d](const int* index, __m128& x, __m128& y) {
        const __m128 p01 =
            _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&d[index[0]]))),
                         reinterpret_cast<const __m64*>(&d[index[1]]));
        const __m128 p23 =
            _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&d[index[2]]))),
                         reinterpret_cast<const __m64*>(&d[index[3]]));
        x = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
        y = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
    };
    auto scatter = [d](const int* index, __m128 x, __m128 y) {
        const __m128 p01 = _mm_unpacklo_ps(x, y);
        const __m128 p23 = _mm_unpackhi_ps(x, y);
        _mm_storel_pi(reinterpret_cast<__m64*>(&d[index[0]]), p01);
        _mm_storeh_pi(reinterpret_cast<__m64*>(&d[index[1]]), p01);
        _mm_storel_pi(reinterpret_cast<__m64*>(&d[index[2]]), p23);
        _mm_storeh_pi(reinterpret_cast<__m64*>(&d[index[3]]), p23);
    };
    for (const Four& f : m_fours) {
        __m128 ax;
        __m128 ay;
        __m128 bx;
        __m128 by;
        gather(f.a, ax, ay);
        gather(f.b, bx, by);
        const __m128 nx = _mm_loadu_ps(f.nx);
        const __m128 ny = _mm_loadu_ps(f.ny);
        const __m128 along =
            _mm_add_ps(_mm_mul_ps(_mm_sub_ps(ax, bx), nx), _mm_mul_ps(_mm_sub_ps(ay, by), ny));
        // With a gap of 0.1, a least gap of 0.02 and moves closing by 0.3, 0.22 is missing; shares
        // of one half push each particle 0.11 along a unit normal.
        const __m128 missing = _mm_sub_ps(_mm_loadu_ps(f.least), _mm_add_ps(_mm_loadu_ps(f.gap), along));
        const __m128 taken = _mm_and_ps(missing, _mm_cmpgt_ps(missing, _mm_setzero_ps()));
        const __m128 sa = _mm_mul_ps(_mm_loadu_ps(f.shareA), taken);
        const __m128 sb = _mm_mul_ps(_mm_loadu_ps(f.shareB), taken);
        // Both sides were gathered before either is written. Only the spare can be named twice in
        // a four, and each lane writes it back unchanged.
        scatter(f.a, _mm_add_ps(ax, _mm_mul_ps(sa, nx)), _mm_add_ps(ay, _mm_mul_ps(sa, ny)));
        scatter(f.b, _mm_sub_ps(bx, _mm_mul_ps(sb, nx)), _mm_sub_ps(by, _mm_mul_ps(sb, ny)));
    }
#else
    for (const Four& f : m_fours) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const b2Vec2 n(f.nx[lane], f.ny[lane]);
            const float missing = f.least[lane] - (f.gap[lane] + b2Dot(d[f.a[lane]] - d[f.b[lane]], n));
            if (missing > 0.0f) {
                d[f.a[lane]] += (f.shareA[lane] * missing) * n;
                d[f.b[lane]] -= (f.shareB[lane] * missing) * n;
            }
        }
    }
#endif
}

} // namespace kast
