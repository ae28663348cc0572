// What the matter of a level costs: 300 water drops poured onto 300 lava drops in a closed tank,
// built from the game's own particle templates with the pools and the play controller present,
// stepped through World::Frame (one fixed step per frame, every component of the game running).
// The floor is bare Box2D stepping the same bodies: a b2World of its own with the same tank and
// the same 600 circles (mass, drag, friction), every contact left to Box2D, nothing else. The
// game's step has to beat that, matter reactions, particle solver, messages and all. Prints one
// line: ratio = game step / bare Box2D step (median of several runs), realtime = simulated seconds
// of the game per wall-clock second. GAMEONLY=1 leaves the bare runs out, for profiling the game's
// step alone; the ratio then reads 1.

#include "bench_matter_tank.h"
#include "game/game_registry.h"
#include "mechanics/unit.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace kast;

constexpr int kEach = 300;      // water drops, and as many lava drops
constexpr float kInner = 3.6f;  // inside width of the tank
constexpr float kHeight = 8.0f; // inside height
constexpr float kWall = 0.4f;
constexpr float kSpacing = 0.19f; // of the starting grid
constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 25; // the water is falling by then
constexpr int kTimedSteps = 150; // three seconds: the two bodies meet and crust over
constexpr int kRuns = 5;

using bench::Block;
using bench::Particle;

std::vector<Block> Walls() {
    const float outer = kInner + 2.0f * kWall;
    return {{{0.0f, -kWall / 2.0f}, {outer, kWall}},
            {{0.0f, kHeight + kWall / 2.0f}, {outer, kWall}},
            {{-(kInner + kWall) / 2.0f, kHeight / 2.0f}, {kWall, kHeight}},
            {{(kInner + kWall) / 2.0f, kHeight / 2.0f}, {kWall, kHeight}}};
}

// Lava from the floor up, water from a little above it.
std::vector<Vec2> Grid(float bottom) {
    std::vector<Vec2> out;
    const int cols = static_cast<int>((kInner - 0.2f) / kSpacing);
    for (int i = 0; i < kEach; ++i) {
        const int row = i / cols;
        const float shift = (row % 2) * kSpacing * 0.5f;
        out.push_back({-kInner / 2.0f + 0.12f + static_cast<float>(i % cols) * kSpacing + shift,
                       bottom + static_cast<float>(row) * kSpacing});
    }
    return out;
}

using Clock = std::chrono::steady_clock;

// Wall-clock seconds of the timed steps, after the warm-up ones.
template <class Step> double TimedSteps(Step&& step) {
    for (int i = 0; i < kWarmUpSteps; ++i) {
        step();
    }
    const auto start = Clock::now();
    for (int i = 0; i < kTimedSteps; ++i) {
        step();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<Particle> Layout() {
    std::vector<Particle> out;
    for (Vec2 p : Grid(0.12f)) {
        out.push_back({p, true});
    }
    for (Vec2 p : Grid(3.6f)) {
        out.push_back({p, false});
    }
    return out;
}

struct Timing {
    double game = 0.0; // wall-clock seconds of the timed frames
    int stones = 0;    // particles turned to stone by the end
};

Timing GameRun() {
    World world;
    const std::vector<RigidBody2D*> drops = bench::BuildGameTank(world, Walls(), Layout());
    Timing t;
    t.game = TimedSteps([&] { world.Frame(kStep); });
    t.stones = static_cast<int>(std::count_if(drops.begin(), drops.end(), [](RigidBody2D* rb) {
        const Unit* u = rb->gameObject().GetComponent<Unit>();
        return u != nullptr && u->activeChangeStone;
    }));
    return t;
}

// The same tank and drops in Box2D alone.
double BareRun() {
    b2World w(b2Vec2(0.0f, -9.81f));
    bench::BuildBareTank(w, Walls(), Layout());
    return TimedSteps(
        [&] { w.Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations); });
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    log::SetEnabled(false);
    RegisterEngineComponents();
    RegisterGameComponents();
    std::vector<double> ratios;
    std::vector<double> game;
    int stones = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Timing t = GameRun();
        ratios.push_back(getenv("GAMEONLY") ? 1.0 : t.game / BareRun());
        game.push_back(t.game);
        stones = t.stones;
    }
    std::printf("ratio=%.2f realtime=%.1f\n", Median(ratios), kTimedSteps * kStep / Median(game));
    if (stones == 0) {
        std::fprintf(stderr, "bench_matter: water and lava never met; the scene is wrong\n");
        return 1;
    }
    return 0;
}
