#include "platform/physics/particle_move_bounds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace kast {
namespace {

using Bound = ParticleMoveBounds::Bound;

// Few particles and many bounds, walls among them, so that most bounds wait for others: kept in
// rounds of four, every move comes out as kept one by one, bound after bound.
TEST(ParticleMoveBounds, RoundsOfFourKeepTheMovesOfOneByOne) {
    for (const int particles : {2, 7, 50}) {
        std::mt19937 random(static_cast<unsigned>(particles));
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_int_distribution<int> particle(0, particles - 1);
        ParticleMoveBounds kept;
        for (int k = 0; k < 157; ++k) {
            const int a = particle(random);
            int b = k % 4 == 0 ? -1 : particle(random);
            b = b == a ? -1 : b;
            b2Vec2 n(unit(random), unit(random));
            n.Normalize();
            const float share = 0.5f + 0.5f * unit(random);
            kept.bounds.push_back(
                {a, b, n, b < 0 ? 1.0f : share, b < 0 ? 0.0f : 1.0f - share, 0.02f * unit(random), -0.005f});
        }
        std::vector<b2Vec2> moves;
        for (int p = 0; p < particles; ++p) {
            moves.push_back({0.05f * unit(random), 0.05f * unit(random)});
        }
        std::vector<b2Vec2> alone = moves;
        for (int i = 0; i < 3; ++i) {
            for (const Bound& k : kept.bounds) {
                const b2Vec2 rel = k.b >= 0 ? alone[k.a] - alone[k.b] : alone[k.a];
                const float missing = k.least - (k.gap + b2Dot(rel, k.normal));
                if (missing > 0.0f) {
                    alone[k.a] += (k.shareA * missing) * k.normal;
                    if (k.b >= 0) {
                        alone[k.b] -= (k.shareB * missing) * k.normal;
                    }
                }
            }
        }
        moves.push_back({0.0f, 0.0f}); // the spare particle the lanes left over name
        kept.Pack(moves.size() - 1);
        for (int i = 0; i < 3; ++i) {
            kept.Keep(moves.data());
        }
        for (int p = 0; p < particles; ++p) {
            // Equal as numbers: a bound that holds adds a zero, which may turn -0 into +0.
            EXPECT_EQ(moves[static_cast<size_t>(p)].x, alone[static_cast<size_t>(p)].x)
                << particles << ": " << p;
            EXPECT_EQ(moves[static_cast<size_t>(p)].y, alone[static_cast<size_t>(p)].y)
                << particles << ": " << p;
        }
        EXPECT_EQ(moves.back().x, 0.0f);
        EXPECT_EQ(moves.back().y, 0.0f);
    }
}

} // namespace
} // namespace kast
