// How much the engine adds to a physics step: a pile of small circles in a closed box, stepped
// through World::Frame (one fixed step per frame, every circle a scene object whose component
// counts its contact messages) against the same bodies in a bare b2World with a listener that
// only counts. Prints, per body count, the median over several runs of the mean time per step.

#include "platform/core/world.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body_2d.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace kast;

constexpr float kRadius = 0.1f;
constexpr float kSpacing = 0.3f; // of the starting grid
constexpr float kInner = 8.0f;   // inside width of the box
constexpr float kWall = 0.5f;    // wall thickness
constexpr float kStep = 0.02f;
constexpr float kFriction = 0.4f; // the engine's default material
constexpr float kAngularDrag = 0.05f;
constexpr int kWarmUpSteps = 100; // the first circles have landed by then
constexpr int kTimedSteps = 200;
constexpr int kRuns = 5;

struct Block {
    Vec2 centre;
    Vec2 size;
};

int Columns() {
    return static_cast<int>((kInner - 2.0f * kRadius) / kSpacing);
}

float Height(int n) {
    return (static_cast<float>(n / Columns()) + 2.0f) * kSpacing + 1.0f;
}

std::vector<Block> Walls(int n) {
    const float h = Height(n);
    const float outer = kInner + 2.0f * kWall;
    return {
        {{0.0f, -kWall / 2.0f}, {outer, kWall}},
        {{0.0f, h + kWall / 2.0f}, {outer, kWall}},
        {{-(kInner + kWall) / 2.0f, h / 2.0f}, {kWall, h}},
        {{(kInner + kWall) / 2.0f, h / 2.0f}, {kWall, h}},
    };
}

// A loose grid from the floor up, every other row shifted so that the columns do not stack.
std::vector<Vec2> Starts(int n) {
    std::vector<Vec2> out;
    const int cols = Columns();
    for (int i = 0; i < n; ++i) {
        const int row = i / cols;
        const float shift = (row % 2) * kSpacing * 0.5f;
        out.push_back({-kInner / 2.0f + kRadius + 0.05f + static_cast<float>(i % cols) * kSpacing + shift,
                       kSpacing + static_cast<float>(row) * kSpacing});
    }
    return out;
}

using Clock = std::chrono::steady_clock;

double MillisecondsPerStep(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count() / kTimedSteps;
}

class ContactCounter : public Component {
public:
    int enters = 0;
    int exits = 0;
    void OnCollisionEnter2D(Collision2D& /*c*/) override { ++enters; }
    void OnCollisionExit2D(Collision2D& /*c*/) override { ++exits; }
};

double EngineRun(int n, long& messages) {
    World world;
    PhysicsWorld::Of(world);
    for (const Block& b : Walls(n)) {
        SceneObject& wall = world.CreateObject("wall");
        wall.transform.SetPosition(b.centre);
        wall.AddComponent<BoxCollider2D>()->SetSize(b.size);
    }
    std::vector<ContactCounter*> counters;
    for (Vec2 p : Starts(n)) {
        SceneObject& ball = world.CreateObject("ball");
        ball.transform.SetPosition(p);
        ball.AddComponent<RigidBody2D>();
        ball.AddComponent<CircleCollider2D>()->SetRadius(kRadius);
        counters.push_back(ball.AddComponent<ContactCounter>());
    }
    for (int i = 0; i < kWarmUpSteps; ++i) {
        world.Frame(kStep);
    }
    const auto start = Clock::now();
    for (int i = 0; i < kTimedSteps; ++i) {
        world.Frame(kStep);
    }
    const auto end = Clock::now();
    for (const ContactCounter* c : counters) {
        messages += c->enters + c->exits;
    }
    return MillisecondsPerStep(start, end);
}

class CountingListener final : public b2ContactListener {
public:
    long events = 0;
    void BeginContact(b2Contact* /*contact*/) override { ++events; }
    void EndContact(b2Contact* /*contact*/) override { ++events; }
};

double BareRun(int n, long& events) {
    b2World world(b2Vec2(0.0f, -9.81f));
    CountingListener listener;
    world.SetContactListener(&listener);
    for (const Block& b : Walls(n)) {
        b2BodyDef def;
        def.position.Set(b.centre.x, b.centre.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(b.size.x / 2.0f, b.size.y / 2.0f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = kFriction;
        body->CreateFixture(&fd);
    }
    for (Vec2 p : Starts(n)) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(p.x, p.y);
        def.angularDamping = kAngularDrag;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = kRadius;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1.0f / (b2_pi * kRadius * kRadius); // a mass of 1, as the engine's default
        fd.friction = kFriction;
        body->CreateFixture(&fd);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) {
        world.Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    }
    const auto start = Clock::now();
    for (int i = 0; i < kTimedSteps; ++i) {
        world.Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    }
    const auto end = Clock::now();
    events += listener.events;
    return MillisecondsPerStep(start, end);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    for (int n : {250, 500, 1000}) {
        std::vector<double> engine;
        std::vector<double> bare;
        long messages = 0;
        long events = 0;
        for (int run = 0; run < kRuns; ++run) {
            // Interleaved, so that both see the same machine state.
            engine.push_back(EngineRun(n, messages));
            bare.push_back(BareRun(n, events));
        }
        const double e = Median(engine);
        const double b = Median(bare);
        std::printf("bodies=%d engine_ms=%.2f bare_ms=%.2f ratio=%.2f\n", n, e, b, e / b);
        std::fflush(stdout);
        if (messages == 0 || events == 0) {
            std::fprintf(stderr, "bench_engine_step: no contacts at %d bodies; the scene is wrong\n", n);
            return 1;
        }
    }
    return 0;
}
