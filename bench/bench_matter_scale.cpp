// How level matter scales: the matter bench's tank (lava on the floor, water poured onto it from a
// little above, the game's own particle templates with the pools and the play controller present)
// made wider for more drops at the same depth, and deeper for more drops at the same width, run
// for ten seconds of game time through World::Frame. One line per case:
//
//   drops=N depth=D ms_per_step=X leaked=K max_overlap=O | box2d ... | box2d_no_ccd ...
//
// `depth` is the pile's height in the matter bench's (600 drops in a tank 3.6 wide); `ms_per_step`
// the median over the runs of the mean wall-clock time of a frame; `leaked` the drops whose centre
// has left the inside of the tank by the end; `max_overlap` the deepest a drop reaches into
// another drop or a wall at the end, in world units. Beside it, where it finishes in reasonable
// time, bare Box2D of the same scene: the same tank and circles in a b2World of its own, with its
// continuous collision on and off. Pin to one core for numbers worth comparing
// (`taskset -c 3 build/bench_matter_scale`). RUNS=n sets the runs (3); CASES=a,b picks cases by
// their number in the table, from 0; BOX2D=0 leaves Box2D out, BOX2D=n runs it up to n drops (2,400);
// STATE=1 adds a hash of where the drops ended, which a change that leaves the physics alone keeps.

#include "bench_matter_tank.h"
#include "game/game_registry.h"
#include "platform/content/engine_components.h"
#include "platform/core/log.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kast;

constexpr int kBenchDrops = 600;     // the matter bench's tank at depth 1
constexpr float kBenchInner = 3.6f;  // its inside width
constexpr float kBenchHeight = 8.0f; // and height
constexpr float kWall = 0.4f;
constexpr float kSpacing = 0.19f; // of the starting grid
constexpr float kRadius = 0.09f;  // of a water or lava drop
constexpr float kStep = 0.02f;
constexpr int kSteps = 500; // ten seconds: poured, met, crusted over and settled

struct Case {
    int drops;
    int depth;
};

constexpr Case kCases[] = {{300, 1},  {600, 1},  {1200, 1}, {2400, 1}, {4800, 1},
                           {9600, 1}, {1200, 2}, {2400, 4}, {4800, 8}, {9600, 16}};

struct Tank {
    float inner = 0.0f; // inside width
    float height = 0.0f;

    explicit Tank(const Case& c)
        : inner(kBenchInner * static_cast<float>(c.drops) / static_cast<float>(kBenchDrops * c.depth)),
          height(kBenchHeight * static_cast<float>(c.depth)) {}

    std::vector<bench::Block> Walls() const {
        const float outer = inner + 2.0f * kWall;
        return {{{0.0f, -kWall / 2.0f}, {outer, kWall}},
                {{0.0f, height + kWall / 2.0f}, {outer, kWall}},
                {{-(inner + kWall) / 2.0f, height / 2.0f}, {kWall, height}},
                {{(inner + kWall) / 2.0f, height / 2.0f}, {kWall, height}}};
    }
    bool Inside(Vec2 p) const { return std::abs(p.x) <= inner / 2.0f && p.y >= 0.0f && p.y <= height; }
    // How deep a drop at p reaches into the walls.
    float WallOverlap(Vec2 p, float radius) const {
        const float gaps[] = {p.y, height - p.y, inner / 2.0f - p.x, inner / 2.0f + p.x};
        float deepest = 0.0f;
        for (float g : gaps) {
            deepest = std::max(deepest, radius - g);
        }
        return deepest;
    }
};

using bench::Particle;

// Lava from the floor up, water from a little above it, as in the matter bench but scaled.
std::vector<Particle> Layout(const Case& c, const Tank& tank) {
    const int cols = static_cast<int>((tank.inner - 0.2f) / kSpacing);
    const float scale = static_cast<float>(c.depth);
    std::vector<Particle> out;
    for (int half = 0; half < 2; ++half) {
        const float bottom = half == 0 ? 0.12f : 3.6f * scale;
        for (int i = 0; i < c.drops / 2; ++i) {
            const int row = i / cols;
            const float shift = static_cast<float>(row % 2) * kSpacing * 0.5f;
            out.push_back({{-tank.inner / 2.0f + 0.12f + static_cast<float>(i % cols) * kSpacing + shift,
                            bottom + static_cast<float>(row) * kSpacing},
                           half == 0});
        }
    }
    return out;
}

struct Outcome {
    double msPerStep = 0.0;
    int leaked = 0;
    float maxOverlap = 0.0f;
    uint64_t state = 0; // a hash of where every drop ended, to tell whether a change moved them
};

using Clock = std::chrono::steady_clock;

template <class Step> double MsPerStep(Step&& step) {
    const auto start = Clock::now();
    for (int i = 0; i < kSteps; ++i) {
        step();
    }
    return 1e3 * std::chrono::duration<double>(Clock::now() - start).count() / kSteps;
}

// The drops outside the tank and the deepest overlap among the drops and with the walls.
void Judge(const Tank& tank, std::vector<Vec2> centres, Outcome& out) {
    std::sort(centres.begin(), centres.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
    for (size_t i = 0; i < centres.size(); ++i) {
        const Vec2 p = centres[i];
        if (!tank.Inside(p) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            ++out.leaked;
            continue;
        }
        out.maxOverlap = std::max(out.maxOverlap, tank.WallOverlap(p, kRadius));
        for (size_t j = i + 1; j < centres.size() && centres[j].x - p.x < 2.0f * kRadius; ++j) {
            const float d = (centres[j] - p).Length();
            out.maxOverlap = std::max(out.maxOverlap, 2.0f * kRadius - d);
        }
    }
}

// FNV-1a over the bits of every centre, in the drops' own order.
uint64_t Fingerprint(const std::vector<Vec2>& centres) {
    uint64_t h = 14695981039346656037ull;
    for (const Vec2 p : centres) {
        for (const float v : {p.x, p.y}) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    }
    return h;
}

Outcome GameRun(const Case& c) {
    const Tank tank(c);
    World world;
    const std::vector<RigidBody2D*> drops = bench::BuildGameTank(world, tank.Walls(), Layout(c, tank));
    Outcome out;
    out.msPerStep = MsPerStep([&] { world.Frame(kStep); });
    std::vector<Vec2> centres;
    for (RigidBody2D* rb : drops) {
        centres.push_back(rb->position());
    }
    Judge(tank, centres, out);
    out.state = Fingerprint(centres);
    return out;
}

// The same tank and drops in Box2D alone, with its continuous collision on or off.
Outcome BareRun(const Case& c, bool continuous) {
    const Tank tank(c);
    b2World w(b2Vec2(0.0f, -9.81f));
    w.SetContinuousPhysics(continuous);
    const std::vector<b2Body*> drops = bench::BuildBareTank(w, tank.Walls(), Layout(c, tank));
    Outcome out;
    out.msPerStep = MsPerStep(
        [&] { w.Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations); });
    std::vector<Vec2> centres;
    for (b2Body* b : drops) {
        centres.push_back({b->GetPosition().x, b->GetPosition().y});
    }
    Judge(tank, centres, out);
    return out;
}

// The run of median time; the drops and overlaps are the same in every run.
Outcome Median(std::vector<Outcome> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Outcome& a, const Outcome& b) { return a.msPerStep < b.msPerStep; });
    return runs[runs.size() / 2];
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

std::string Describe(const Outcome& o) {
    char line[160];
    std::snprintf(line, sizeof line, "ms_per_step=%.2f leaked=%d max_overlap=%.3f", o.msPerStep, o.leaked,
                  o.maxOverlap);
    return line;
}

} // namespace

int main() {
    log::SetEnabled(false);
    RegisterEngineComponents();
    RegisterGameComponents();
    const int runs = std::max(1, EnvInt("RUNS", 3));
    const int box2dUpTo = EnvInt("BOX2D", 2400);
    const bool showState = EnvInt("STATE", 0) != 0;
    std::vector<int> picked;
    if (const char* list = std::getenv("CASES")) {
        for (const char* p = list; *p != '\0';) {
            picked.push_back(std::atoi(p));
            while (*p != '\0' && *p != ',') {
                ++p;
            }
            p += *p == ',' ? 1 : 0;
        }
    }
    int failures = 0;
    for (int n = 0; n < static_cast<int>(std::size(kCases)); ++n) {
        if (!picked.empty() && std::find(picked.begin(), picked.end(), n) == picked.end()) {
            continue;
        }
        const Case& c = kCases[n];
        std::vector<Outcome> game;
        for (int r = 0; r < runs; ++r) {
            game.push_back(GameRun(c));
        }
        const Outcome g = Median(game);
        failures += g.leaked > 0 ? 1 : 0;
        std::string line =
            "drops=" + std::to_string(c.drops) + " depth=" + std::to_string(c.depth) + " " + Describe(g);
        if (showState) {
            char state[32];
            std::snprintf(state, sizeof state, " state=%016llx", static_cast<unsigned long long>(g.state));
            line += state;
        }
        if (c.drops <= box2dUpTo) {
            line += " | box2d " + Describe(BareRun(c, true));
            line += " | box2d_no_ccd " + Describe(BareRun(c, false));
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
