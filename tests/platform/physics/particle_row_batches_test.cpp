/*
 * Solves the same random contacts twice, once through ParticleRowBatches and once with a plain
 * scalar loop, and requires equal bits from both. Each case builds motion and rows, copies them
 * for the scalar loop, then takes the rows through Pack, six Iterate calls and Unpack. Impulses
 * and velocities carry over from pass to pass, so a slip in order or rounding in one pass feeds
 * the next.
 */
#include "platform/physics/particle_row_batches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace kast {
namespace {

using Plain = ParticleRowBatches::Plain;
using Rub = ParticleRowBatches::Rub;

// The contacts solved one by one, as the four lanes must come to.
void SolveOneByOne(std::vector<Plain>& plain, std::vector<Rub>& rub, std::vector<ParticleMotion>& m) {
    // Gives +0 for a zero of either sign and for NaN, which counts when results are compared by
    // bits.
    auto positive = [](float x) { return x > 0.0f ? x : 0.0f; };
    for (Plain& c : plain) {
        ParticleMotion& a = m[static_cast<size_t>(c.a)];
        ParticleMotion& b = m[static_cast<size_t>(c.b)];
        // The running total is clamped, not the change, so a later pass may take back an earlier
        // push: total 0.3, mass 0.2, separating speed 2 and target 0 give -0.1, clamped to 0, and
        // dn is -0.3.
        const float impulse = positive(c.impulse - c.mass * (b2Dot(a.v - b.v, c.normal) - c.target));
        const float dn = impulse - c.impulse;
        c.impulse = impulse;
        a.v = a.v + (a.invMass * dn) * c.normal;
        b.v = b.v - (b.invMass * dn) * c.normal;
    }
    for (Rub& c : rub) {
        ParticleMotion& a = m[static_cast<size_t>(c.a)];
        ParticleMotion& b = m[static_cast<size_t>(c.b)];
        const b2Vec2 tangent = b2Cross(c.normal, 1.0f);
        b2Vec2 va = a.v;
        b2Vec2 vb = b.v;
        // Friction is bounded by the normal impulse from before this visit: 0.4 times 0.5 lets the
        // tangent impulse range from -0.2 to 0.2. That impulse must not be negative, or the
        // clamp's bounds would cross.
        const float most = c.friction * c.normalImpulse;
        const float t = std::clamp(c.tangentImpulse - c.mass * b2Dot(va - vb, tangent), -most, most);
        const float dt = t - c.tangentImpulse;
        va += (a.invMass * dt) * tangent;
        vb -= (b.invMass * dt) * tangent;
        // Reads va and vb after friction has changed them, so swapping the two steps would change
        // the result.
        const float n = positive(c.normalImpulse - c.mass * (b2Dot(va - vb, c.normal) - c.target));
        const float dn = n - c.normalImpulse;
        va += (a.invMass * dn) * c.normal;
        vb -= (b.invMass * dn) * c.normal;
        c.tangentImpulse = t;
        c.normalImpulse = n;
        a.v = va;
        b.v = vb;
    }
}

// Stricter than ==, since +0 and -0 count as different.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Few bodies and many contacts, so that fours are cut short all the time; two walls that every
// lane may share; drops pressed together, pulled apart and sliding.
TEST(ParticleRowBatches, FourAtATimeComesToTheVelocitiesAndImpulsesOfOneByOneToTheBit) {
    for (const int bodies : {3, 8, 40}) {
        std::mt19937 random(static_cast<unsigned>(bodies));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::vector<ParticleMotion> motion;
        for (int i = 0; i < bodies; ++i) {
            const bool wall = i < 2;
            motion.push_back({{wall ? 0.0f : 3.0f * unit(random), wall ? 0.0f : 3.0f * unit(random)},
                              wall ? 0.0f : 5.0f,
                              0.0f});
        }
        ParticleRowBatches rows;
        std::uniform_int_distribution<int> body(0, bodies - 1);
        for (int k = 0; k < 203; ++k) {
            // Never a wall, so the inverse masses below sum to at least 5 and the division is
            // finite: mass is 0.2 against a wall, 0.1 between two drops.
            const int a = std::max(2, body(random));
            int b = body(random);
            b = b == a ? (a + 1) % bodies : b;
            b2Vec2 n(unit(random), unit(random));
            n.Normalize();
            const float mass =
                1.0f / (motion[static_cast<size_t>(a)].invMass + motion[static_cast<size_t>(b)].invMass);
            const float target = 0.5f * unit(random);
            if (k % 3 == 0) {
                rows.plain.push_back({a, b, n, mass, target, std::max(0.0f, unit(random)), k});
            } else {
                rows.rub.push_back(
                    {a, b, n, mass, target, 0.4f, std::max(0.0f, unit(random)), 0.1f * unit(random), k});
            }
        }
        // Copied before Pack and Iterate, so both solvers start from the same impulses.
        std::vector<Plain> plain = rows.plain;
        std::vector<Rub> rub = rows.rub;
        std::vector<ParticleMotion> alone = motion;
        for (int i = 0; i < 6; ++i) {
            SolveOneByOne(plain, rub, alone);
        }
        // Added after the copy, at index `bodies`, which no contact names.
        motion.push_back({{0.0f, 0.0f}, 0.0f, 0.0f}); // the body the lanes left over name
        rows.Pack(motion);
        for (int i = 0; i < 6; ++i) {
            rows.Iterate(motion.data());
        }
        rows.Unpack();
        for (int i = 0; i < bodies; ++i) {
            const ParticleMotion& got = motion[static_cast<size_t>(i)];
            const ParticleMotion& want = alone[static_cast<size_t>(i)];
            EXPECT_TRUE(SameBits(got.v.x, want.v.x) && SameBits(got.v.y, want.v.y))
                << bodies << " bodies, body " << i << ": " << got.v.x << ", " << got.v.y << " against "
                << want.v.x << ", " << want.v.y;
        }
        EXPECT_EQ(motion.back().v.x, 0.0f);
        EXPECT_EQ(motion.back().v.y, 0.0f);
        // Compared index by index, so contacts must keep their places in the rows.
        for (size_t k = 0; k < plain.size(); ++k) {
            EXPECT_TRUE(SameBits(rows.plain[k].impulse, plain[k].impulse)) << "plain " << k;
        }
        for (size_t k = 0; k < rub.size(); ++k) {
            EXPECT_TRUE(SameBits(rows.rub[k].normalImpulse, rub[k].normalImpulse)) << "rub " << k;
            EXPECT_TRUE(SameBits(rows.rub[k].tangentImpulse, rub[k].tangentImpulse)) << "rub " << k;
        }
    }
}

} // namespace
} // namespace kast
