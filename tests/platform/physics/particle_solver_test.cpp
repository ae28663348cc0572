#include "physics_test_support.h"
#include "platform/physics/edge_collider_2d.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

constexpr float kRadius = 0.09f;

class ParticleTest : public PhysicsTest {
protected:
    SceneObject& Drop(const std::string& name, Vec2 position, int layer = 0, float friction = 0.0f) {
        SceneObject& o = Object(name, position);
        o.SetLayer(layer);
        RigidBody2D* rb = Body(o, BodyType::Dynamic);
        rb->SetParticle(true);
        rb->SetMass(0.2f);
        rb->SetConstraints(RigidBody2D::FreezeRotation);
        PhysicsMaterial2D m;
        m.friction = friction;
        rb->SetSharedMaterial(m);
        Circle(o, kRadius);
        return o;
    }
};

TEST_F(ParticleTest, AColumnOfDropsStandsOnTheFloorWithoutSinking) {
    Floor();
    // Walls either side keep the column upright, as a container's would.
    Box(Object("left", {-kRadius - 0.25f, 3.0f}), {0.5f, 6.0f});
    Box(Object("right", {kRadius + 0.25f, 3.0f}), {0.5f, 6.0f});
    std::vector<SceneObject*> drops;
    constexpr int kCount = 25;
    for (int i = 0; i < kCount; ++i) {
        drops.push_back(&Drop("drop", {0.0f, kRadius + 0.2f * static_cast<float>(i) + 0.01f}));
    }
    Step(250);
    EXPECT_GT(drops.front()->transform.position().y,
              kRadius - 0.01f); // the bottom one is not pressed into the floor
    const float top = drops.back()->transform.position().y;
    // Its full height, but for the overlap each contact is allowed.
    const float full = kRadius + 2.0f * kRadius * (kCount - 1);
    EXPECT_LT(top, full + 0.01f);
    EXPECT_GT(top, full - 0.006f * (kCount - 1));
    for (SceneObject* d : drops) {
        EXPECT_LT(std::abs(d->GetComponent<RigidBody2D>()->velocity().y), 0.1f)
            << "the column has come to rest";
    }
    // Box2D holds the floor, the walls and its own ground, and not one drop.
    EXPECT_EQ(physics.box2d().GetBodyCount(), 4);
    EXPECT_EQ(physics.box2d().GetContactCount(), 0);
}

TEST_F(ParticleTest, DropsMeetingSendEnterAndExitToBothSides) {
    Floor();
    SceneObject& below = Drop("below", {0.0f, kRadius});
    SceneObject& above = Drop("above", {0.0f, 1.0f});
    auto* belowLog = below.AddComponent<Recorder>();
    auto* aboveLog = above.AddComponent<Recorder>();
    auto* belowShape = below.GetComponent<CircleCollider2D>();
    auto* aboveShape = above.GetComponent<CircleCollider2D>();
    Step(40);

    ASSERT_EQ(aboveLog->Count("CollisionEnter", belowShape), 1);
    ASSERT_EQ(belowLog->Count("CollisionEnter", aboveShape), 1);
    const Collision2D& mine = aboveLog->First("CollisionEnter")->collision;
    EXPECT_EQ(mine.otherCollider, aboveShape);
    EXPECT_EQ(mine.rigidbody, below.GetComponent<RigidBody2D>());
    ASSERT_EQ(mine.contactCount, 1);
    EXPECT_NEAR(mine.contacts[0].normal.y, 1.0f, 1e-3f); // towards the drop that receives it
    EXPECT_NEAR(mine.contacts[0].point.y, 2.0f * kRadius, 0.03f);
    EXPECT_GT(mine.relativeVelocity.y, 1.0f); // the lower drop comes up at the falling one
    EXPECT_NEAR(above.transform.position().y, 3.0f * kRadius, 0.02f); // resting on the other

    above.transform.SetPosition({2.0f, 3.0f});
    Step();
    EXPECT_EQ(aboveLog->Count("CollisionExit", belowShape), 1);
    EXPECT_EQ(belowLog->Count("CollisionExit", aboveShape), 1);
    EXPECT_EQ(aboveLog->Count("TriggerEnter"), 0);
}

TEST_F(ParticleTest, AParticlesTriggerChildSeesOtherParticles) {
    Floor();
    SceneObject& lava = Drop("lava", {0.0f, kRadius});
    SceneObject& skin = Object("skin", {}, &lava.transform);
    CircleCollider2D* skinShape = Circle(skin, kRadius + 0.02f, true);
    auto* skinLog = skin.AddComponent<Recorder>();
    SceneObject& water = Drop("water", {0.4f, kRadius});
    auto* waterLog = water.AddComponent<Recorder>();
    water.GetComponent<RigidBody2D>()->SetVelocity({-2.0f, 0.0f});
    Step(20);
    EXPECT_EQ(waterLog->Count("TriggerEnter", skinShape), 1);
    EXPECT_EQ(skinLog->Count("TriggerEnter", water.GetComponent<CircleCollider2D>()), 1);
    EXPECT_EQ(waterLog->Count("CollisionEnter", lava.GetComponent<CircleCollider2D>()), 1);
}

TEST_F(ParticleTest, LayersThatDoNotCollideLetDropsPassThrough) {
    physics.IgnoreLayerCollision(10, 14);
    Floor();
    SceneObject& below = Drop("below", {0.0f, kRadius}, 10);
    SceneObject& above = Drop("above", {0.0f, 0.5f}, 14);
    auto* log = above.AddComponent<Recorder>();
    Step(40);
    EXPECT_NEAR(above.transform.position().y, kRadius, 0.02f); // down through the other, onto the floor
    EXPECT_EQ(log->Count("CollisionEnter", below.GetComponent<CircleCollider2D>()), 0);
    EXPECT_EQ(log->Count("TriggerEnter"), 0);
}

TEST_F(ParticleTest, OrdinaryBodiesStillRestOnAPileAndPushIt) {
    Floor();
    Box(Object("left", {-0.75f, 1.0f}), {0.5f, 2.0f});
    Box(Object("right", {0.75f, 1.0f}), {0.5f, 2.0f});
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 5; ++col) {
            Drop("drop",
                 {-0.36f + 0.18f * static_cast<float>(col), kRadius + 0.19f * static_cast<float>(row)});
        }
    }
    SceneObject& crate = Object("crate", {0.0f, 1.5f});
    RigidBody2D* rb = Body(crate, BodyType::Dynamic);
    rb->SetMass(0.5f);
    Box(crate, {0.9f, 0.2f});
    Step(100);
    // On top of three rows of drops, not sunk into them.
    EXPECT_NEAR(crate.transform.position().y, 6.0f * kRadius + 0.1f, 0.06f);
}

TEST_F(ParticleTest, AFastDropDoesNotPassThroughAnother) {
    Floor();
    Box(Object("wall", {1.25f, 1.0f}), {0.5f, 2.0f});
    SceneObject& resting = Drop("resting", {0.8f, kRadius});
    SceneObject& fast = Drop("fast", {-1.0f, kRadius});
    fast.GetComponent<RigidBody2D>()->SetVelocity({12.0f, 0.0f}); // a diameter and more every step
    Step(30);
    EXPECT_LT(fast.transform.position().x, resting.transform.position().x - 2.0f * kRadius + 0.02f);
    EXPECT_LT(resting.transform.position().x, 1.0f - kRadius + 0.01f);
}

TEST_F(ParticleTest, ADropNoLongerAParticleMeetsTheOthersThroughTheEngine) {
    Floor();
    SceneObject& below = Drop("below", {0.0f, kRadius});
    SceneObject& above = Drop("above", {0.0f, 0.6f});
    above.GetComponent<RigidBody2D>()->SetParticle(false);
    auto* log = above.AddComponent<Recorder>();
    Step(40);
    EXPECT_NEAR(above.transform.position().y, 3.0f * kRadius, 0.02f);
    EXPECT_EQ(log->Count("CollisionEnter", below.GetComponent<CircleCollider2D>()), 1);
}

TEST_F(ParticleTest, ADropDestroyedWhileTouchingIsForgotten) {
    Floor();
    SceneObject& below = Drop("below", {0.0f, kRadius});
    SceneObject& above = Drop("above", {0.0f, 3.0f * kRadius});
    auto* log = below.AddComponent<Recorder>();
    Step(5);
    ASSERT_EQ(physics.particles().pairCount(), 1);
    world.Destroy(above);
    Step(5);
    EXPECT_EQ(physics.particles().pairCount(), 0);
    EXPECT_EQ(log->Count("CollisionExit"), 0); // nobody is left to have ended it with
    Drop("again", {0.0f, 3.0f * kRadius});
    Step(5);
    EXPECT_EQ(physics.particles().pairCount(), 1);
}

// The pairs found stand from step to step while the drops rest: one that moves on past the
// list's skin has its new neighbour found, and one moved by game code has its pairs found again.
TEST_F(ParticleTest, TheListOfPairsStandsWhileDropsRestAndFollowsThoseThatMove) {
    Floor();
    SceneObject& left = Drop("left", {-0.25f, kRadius});
    SceneObject& right = Drop("right", {0.0f, kRadius});
    auto* log = right.AddComponent<Recorder>();
    Step(20);
    const ParticleSolver& solver = physics.particles();
    const int64_t resting = solver.listings();
    Step(20);
    EXPECT_EQ(solver.listings(), resting) << "nothing moved: the list stood";
    EXPECT_EQ(solver.pairCount(), 0);

    // Slowly, so that the list stands a few steps at a time on the way.
    RigidBody2D* slider = left.GetComponent<RigidBody2D>();
    slider->SetVelocity({0.03f, 0.0f});
    Step(150);
    EXPECT_GT(solver.listings(), resting);
    EXPECT_LT(solver.listings(), resting + 150) << "the list stood some of the way";
    EXPECT_GE(log->Count("CollisionEnter"), 1);
    EXPECT_LT(left.transform.position().x, right.transform.position().x - 2.0f * kRadius + 0.01f)
        << "it met the other rather than passing into it";

    // Moved by game code right against the other's far side.
    SceneObject& far = Drop("far", {1.0f, kRadius});
    Step(20);
    const int enters = log->Count("CollisionEnter");
    far.transform.SetPosition({right.transform.position().x + 2.0f * kRadius - 0.002f, kRadius});
    Step();
    EXPECT_EQ(log->Count("CollisionEnter"), enters + 1);
    Step(20);
    EXPECT_GT(far.transform.position().x - right.transform.position().x, 2.0f * kRadius - 0.01f);
}

TEST_F(ParticleTest, DropsMeetTheWorldsCollidersWithMessagesOnBothSides) {
    BoxCollider2D* floor = Floor();
    auto* floorLog = floor->gameObject().AddComponent<Recorder>();
    SceneObject& gate = Object("gate", {1.0f, 0.2f});
    BoxCollider2D* gateShape = Box(gate, {0.4f, 0.4f}, true);
    auto* gateLog = gate.AddComponent<Recorder>();
    SceneObject& drop = Drop("drop", {0.0f, 0.6f});
    auto* dropLog = drop.AddComponent<Recorder>();
    auto* dropShape = drop.GetComponent<CircleCollider2D>();
    Step(30);
    ASSERT_EQ(dropLog->Count("CollisionEnter", floor), 1);
    const Collision2D& mine = dropLog->First("CollisionEnter")->collision;
    EXPECT_NEAR(mine.contacts[0].normal.y, 1.0f, 1e-3f); // from the floor towards the drop
    EXPECT_GT(mine.relativeVelocity.y, 0.0f);
    EXPECT_EQ(floorLog->Count("CollisionEnter", dropShape), 1);
    EXPECT_NEAR(drop.transform.position().y, kRadius, 0.01f);

    drop.GetComponent<RigidBody2D>()->SetVelocity({2.0f, 0.0f}); // slides into the trigger and through
    Step(40);
    EXPECT_EQ(dropLog->Count("TriggerEnter", gateShape), 1);
    EXPECT_EQ(gateLog->Count("TriggerEnter", dropShape), 1);
    EXPECT_EQ(dropLog->Count("TriggerExit", gateShape), 1);
    EXPECT_EQ(dropLog->Count("CollisionExit", floor), 0) << "it slid along the floor the whole way";
}

TEST_F(ParticleTest, QueriesFindDropsThoughBox2DDoesNotHoldThem) {
    SceneObject& drop = Drop("drop", {2.0f, 1.0f});
    auto* shape = drop.GetComponent<CircleCollider2D>();
    drop.GetComponent<RigidBody2D>()->SetGravityScale(0.0f);
    Step();
    const CastHit hit = Physics2D::LineCast({0.0f, 1.0f}, {4.0f, 1.0f});
    EXPECT_EQ(hit.collider, shape);
    EXPECT_NEAR(hit.point.x, 2.0f - kRadius, 1e-3f);
    EXPECT_EQ(Physics2D::OverlapCircle({2.1f, 1.0f}, 0.05f), shape);
    EXPECT_EQ(Physics2D::OverlapPoint({2.0f, 1.05f}), shape);
    EXPECT_EQ(Physics2D::LineCast({0.0f, 1.0f}, {4.0f, 1.0f}, LayerMask::Of(5)).collider, nullptr);
}

// Casts and overlaps find drops through the solver's cells: among a few hundred drops scattered
// wide and high, every answer is the one a look at every drop gives.
TEST_F(ParticleTest, CastsAndOverlapsThroughTheCellsFindWhatEveryDropWould) {
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<SceneObject*> drops;
    for (int i = 0; i < 400; ++i) {
        SceneObject& d = Drop("drop", {next(-6.0f, 6.0f), next(-3.0f, 40.0f)}, i % 3 == 0 ? 5 : 0);
        d.GetComponent<RigidBody2D>()->SetGravityScale(0.0f);
        drops.push_back(&d);
    }
    drops.push_back(&Drop("far", {3.0f, -500.0f})); // one that fell out of the level
    drops.back()->GetComponent<RigidBody2D>()->SetGravityScale(0.0f);
    Step();
    for (int q = 0; q < 300; ++q) {
        const Vec2 from{next(-7.0f, 7.0f), next(-4.0f, 42.0f)};
        const Vec2 to = q % 10 == 0 ? Vec2{3.0f, -600.0f} : from + Vec2{next(-8.0f, 8.0f), next(-8.0f, 8.0f)};
        const int mask = q % 4 == 0 ? LayerMask::Of(5) : LayerMask::All;
        // By hand: the nearest drop whose circle the segment enters, or that holds `from`.
        const Collider2D* inside = nullptr;
        const Collider2D* nearest = nullptr;
        float best = 2.0f;
        std::vector<const Collider2D*> touched;
        const float reach = next(0.0f, 0.5f);
        for (SceneObject* d : drops) {
            if (!LayerMask::Contains(mask, d->layer())) {
                continue;
            }
            const Vec2 c = d->transform.position();
            const auto* shape = d->GetComponent<CircleCollider2D>();
            if ((from - c).LengthSquared() <= kRadius * kRadius) {
                inside = shape;
            }
            if ((to - c).Length() < kRadius + reach) {
                touched.push_back(shape);
            }
            const Vec2 dir = to - from;
            const Vec2 s0 = from - c;
            const float b = Vec2::Dot(s0, dir);
            const float cc = Vec2::Dot(s0, s0) - kRadius * kRadius;
            const float rr = Vec2::Dot(dir, dir);
            const float disc = b * b - rr * cc;
            if (cc > 0.0f && disc >= 0.0f) {
                const float t = -(b + std::sqrt(disc)) / rr;
                if (t >= 0.0f && t <= 1.0f && t < best) {
                    best = t;
                    nearest = shape;
                }
            }
        }
        const CastHit hit = Physics2D::LineCast(from, to, mask);
        if (inside != nullptr) {
            EXPECT_NE(hit.collider, nullptr) << "cast " << q << " starts inside a drop";
        } else {
            EXPECT_EQ(hit.collider, nearest) << "cast " << q;
            if (nearest != nullptr) {
                EXPECT_NEAR(hit.fraction, best, 1e-4f) << "cast " << q;
            }
        }
        std::vector<Collider2D*> found = Physics2D::OverlapCircleAll(to, reach, mask);
        EXPECT_EQ(found.size(), touched.size()) << "overlap " << q;
        for (const Collider2D* t : touched) {
            EXPECT_NE(std::find(found.begin(), found.end(), t), found.end()) << "overlap " << q;
        }
    }
}

// Drops that lose a circle (a lava drop's skin as it turns to stone), gain one on an old drop (whose
// id is then out of the drops' order), leave or come are listed again: each drop is found by its
// own circles, at its own place, and by no one else's.
TEST_F(ParticleTest, DropsWhoseCirclesComeAndGoAreFoundByTheirOwn) {
    struct Kept {
        SceneObject* drop;
        std::vector<Collider2D*> circles;
    };
    std::vector<Kept> drops;
    auto add = [&](int i) {
        SceneObject& d = Drop("drop", {static_cast<float>(i % 20), static_cast<float>(i / 20)});
        d.GetComponent<RigidBody2D>()->SetGravityScale(0.0f);
        Kept k{&d, {d.GetComponent<CircleCollider2D>()}};
        if (i % 2 == 0) {
            k.circles.push_back(Circle(Object("skin", {}, &d.transform), 0.11f, true));
        }
        drops.push_back(k);
    };
    for (int i = 0; i < 60; ++i) {
        add(i);
    }
    Step();
    for (size_t i = 0; i < drops.size(); ++i) {
        Kept& k = drops[i];
        if (i % 6 == 0) {
            k.circles.back()->gameObject().SetActive(false); // the skin goes
            k.circles.pop_back();
        } else if (i % 6 == 3) {
            k.circles.push_back(Circle(Object("late", {}, &k.drop->transform), 0.12f, true));
        }
    }
    Step();
    for (size_t i = drops.size(); i-- > 0;) {
        if (i % 7 == 2) {
            drops[i].drop->SetActive(false); // leaves the solver
            drops.erase(drops.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (int i = 60; i < 66; ++i) {
        add(i);
    }
    const Vec2 was = drops[4].drop->transform.position();
    drops[4].drop->transform.SetPosition({30.0f, 1.0f});
    Step();
    for (const Kept& k : drops) {
        std::vector<Collider2D*> found = Physics2D::OverlapCircleAll(k.drop->transform.position(), 0.01f);
        std::sort(found.begin(), found.end());
        std::vector<Collider2D*> own = k.circles;
        std::sort(own.begin(), own.end());
        EXPECT_EQ(found, own) << k.drop->transform.position().x << ", " << k.drop->transform.position().y;
    }
    EXPECT_TRUE(Physics2D::OverlapCircleAll(was, 0.3f).empty()); // where the moved drop was
}

// A drop's body answers as any body does while the particle solver holds it, and keeps its motion
// when it leaves the solver and comes back.
TEST_F(ParticleTest, AHeldDropAnswersAsAnyBodyAndKeepsItsMotionThroughChanges) {
    SceneObject& drop = Drop("drop", {0.0f, 5.0f});
    RigidBody2D* rb = drop.GetComponent<RigidBody2D>();
    rb->SetGravityScale(0.0f);
    rb->AddImpulse({0.2f, 0.0f}); // mass 0.2: 1 unit a second
    Step(10);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rb->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(drop.transform.position().x, 0.2f, 1e-4f);
    EXPECT_TRUE(rb->IsAwake());

    rb->AddForce({0.0f, 2.0f}); // 10 units a second squared, for one step
    Step();
    EXPECT_NEAR(rb->velocity().y, 0.2f, 1e-4f);

    drop.transform.SetPosition({-1.0f, 1.0f}); // teleported, keeping its velocity
    Step();
    EXPECT_NEAR(rb->position().x, -1.0f + 0.02f, 1e-4f);

    rb->SetBodyType(RigidBody2D::BodyType::Kinematic); // out of the solver, into Box2D
    EXPECT_GT(physics.box2d().GetBodyCount(), 1);
    Step(5);
    EXPECT_NEAR(rb->position().x, -1.0f + 0.12f, 1e-4f);
    rb->SetBodyType(RigidBody2D::BodyType::Dynamic); // and back
    Step(5);
    EXPECT_NEAR(rb->position().x, -1.0f + 0.22f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
    EXPECT_EQ(physics.box2d().GetBodyCount(), 1) << "only Box2D's own ground";

    drop.SetActive(false);
    Step(5);
    drop.SetActive(true);
    Step();
    EXPECT_NEAR(rb->position().x, -1.0f + 0.24f, 1e-4f) << "it rested while inactive";
    EXPECT_EQ(Physics2D::OverlapPoint(rb->position()), drop.GetComponent<CircleCollider2D>());
    EXPECT_NEAR(drop.GetComponent<CircleCollider2D>()->bounds().min.x, rb->position().x - kRadius, 1e-4f);

    rb->MovePosition({0.0f, 1.0f});
    Step();
    EXPECT_NEAR(rb->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

// ---- matter stays in its container ----------------------------------------------------------

constexpr float kDiameter = 2.0f * kRadius;

// The inside of a closed tank: (left, bottom) .. (right, top).
struct Tank {
    float left;
    float right;
    float bottom;
    float top;
    bool Holds(Vec2 p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
};

class ContainmentTest : public ParticleTest {
protected:
    // Static walls `wall` thick all round the inside.
    void Build(const Tank& t, float wall) {
        const float w = t.right - t.left;
        const float h = t.top - t.bottom;
        const Vec2 mid{(t.left + t.right) / 2.0f, (t.bottom + t.top) / 2.0f};
        Box(Object("floor", {mid.x, t.bottom - wall / 2.0f}), {w + 2.0f * wall, wall});
        Box(Object("lid", {mid.x, t.top + wall / 2.0f}), {w + 2.0f * wall, wall});
        Box(Object("left", {t.left - wall / 2.0f, mid.y}), {wall, h});
        Box(Object("right", {t.right + wall / 2.0f, mid.y}), {wall, h});
    }
    // Rows of drops from `y` up across the tank, a little apart, so that they settle as they fall.
    void Fill(const Tank& t, float y, int rows) {
        constexpr float kApart = kDiameter + 0.01f;
        const int cols = static_cast<int>((t.right - t.left - kDiameter) / kApart + 0.01f) + 1;
        for (int r = 0; r < rows; ++r) {
            const float shift = static_cast<float>(r % 2) * 0.5f * kDiameter;
            for (int c = 0; c < cols - (r % 2); ++c) {
                m_drops.push_back(
                    &Drop("drop", {t.left + kRadius + 0.005f + shift + static_cast<float>(c) * kApart,
                                   y + static_cast<float>(r) * kApart}));
            }
        }
    }
    int Leaked(const Tank& t) const {
        return static_cast<int>(std::count_if(m_drops.begin(), m_drops.end(), [&](SceneObject* d) {
            return !t.Holds(d->transform.position());
        }));
    }
    // How deep the drops that touch sink into one another, deepest first.
    std::vector<float> Overlaps() const {
        std::vector<float> out;
        for (size_t i = 0; i < m_drops.size(); ++i) {
            for (size_t j = i + 1; j < m_drops.size(); ++j) {
                const float d =
                    (m_drops[i]->transform.position() - m_drops[j]->transform.position()).Length();
                if (d < kDiameter) {
                    out.push_back(kDiameter - d);
                }
            }
        }
        std::sort(out.begin(), out.end(), std::greater<>());
        return out;
    }
    std::vector<SceneObject*> m_drops;
};

// A narrow tank filled one, four and sixteen times as deep as the matter bench's pile (33 rows):
// the pile's weight presses neither its bottom rows through the floor nor its sides through the
// walls, and does not squash the drops into one another.
class DeepPile : public ContainmentTest, public ::testing::WithParamInterface<int> {};

TEST_P(DeepPile, StaysInItsTankWithoutSquashingItsDrops) {
    const int rows = GetParam();
    const Tank tank{-0.5f, 0.5f, 0.0f, static_cast<float>(rows) * (kDiameter + 0.01f) + 0.5f};
    Build(tank, 0.3f);
    Fill(tank, kRadius + 0.005f, rows);
    Step(300); // the deepest has fallen into place by then
    EXPECT_EQ(Leaked(tank), 0);
    const std::vector<float> overlaps = Overlaps();
    ASSERT_FALSE(overlaps.empty());
    EXPECT_LT(overlaps[overlaps.size() / 20], 0.03f)
        << "nineteen contacts in twenty sink in a sixth of a drop at most";
    EXPECT_LT(overlaps.front(), 0.09f) << "and none by half of one";
}

INSTANTIATE_TEST_SUITE_P(Rows, DeepPile, ::testing::Values(33, 132, 528));

// A stream of fast drops aimed at a thin wall: every one of them stops on the near side.
struct Pour {
    const char* name;
    float speed;  // world units per second
    Vec2 heading; // of the stream
    bool edge;    // a line of no thickness rather than a box 0.2 thick
    friend void PrintTo(const Pour& p, std::ostream* os) { *os << p.name; }
};

class FastPour : public ContainmentTest, public ::testing::WithParamInterface<Pour> {};

TEST_P(FastPour, StopsOnTheNearSideOfAThinWall) {
    const Pour& pour = GetParam();
    // The wall runs right across the tank, one unit ahead of where the drops start; the tank
    // keeps the drops that bounce off it.
    const Tank tank{-3.0f, 3.0f, -3.0f, 3.0f};
    Build(tank, 0.5f);
    const Vec2 across{-pour.heading.y, pour.heading.x};
    SceneObject& wall = Object("thin", pour.heading * 1.0f);
    wall.transform.SetRotation(std::atan2(pour.heading.y, pour.heading.x) * kRad2Deg);
    if (pour.edge) {
        wall.AddComponent<EdgeCollider2D>()->SetPoints({{0.0f, -4.5f}, {0.0f, 4.5f}});
    } else {
        Box(wall, {0.2f, 9.0f});
    }
    for (int step = 0; step < 60; ++step) {
        for (int k = -2; k <= 2; ++k) {
            SceneObject& d = Drop("drop", pour.heading * -0.5f +
                                              across * (0.25f * static_cast<float>(k) + 0.02f * (step % 3)));
            d.GetComponent<RigidBody2D>()->SetVelocity(pour.heading * pour.speed);
            d.GetComponent<RigidBody2D>()->SetGravityScale(0.0f);
            m_drops.push_back(&d);
        }
        Step();
    }
    Step(50);
    const auto passed = std::count_if(m_drops.begin(), m_drops.end(), [&](SceneObject* d) {
        return Vec2::Dot(d->transform.position(), pour.heading) > 1.0f;
    });
    EXPECT_EQ(passed, 0) << "of " << m_drops.size();
    EXPECT_EQ(Leaked(tank), 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, FastPour,
                         ::testing::Values(Pour{"DownAt10", 10.0f, {0.0f, -1.0f}, false},
                                           Pour{"DownAt30", 30.0f, {0.0f, -1.0f}, false},
                                           Pour{"SidewaysAt60", 60.0f, {1.0f, 0.0f}, false},
                                           Pour{"SlantedAt25", 25.0f, {0.6f, -0.8f}, false},
                                           Pour{"OntoALineAt30", 30.0f, {0.0f, -1.0f}, true}),
                         [](const ::testing::TestParamInfo<Pour>& info) {
                             return std::string(info.param.name);
                         });

// Drops pressed by what moves into them: a pin let down onto a pile in a cup, teleported a little
// every step as a free pin is; a pin pulled sideways through it, as a directional pin flies; a
// heavy rock dropped onto it. The drops may be squeezed aside, never through the cup.
TEST_F(ContainmentTest, DropsSqueezedByAPinOrARockStayInTheCup) {
    const Tank cup{-1.0f, 1.0f, 0.0f, 3.0f};
    Build(cup, 0.2f);
    Fill(cup, kRadius + 0.005f, 6);
    Step(50);
    SceneObject& pin = Object("pin", {0.0f, 2.0f});
    RigidBody2D* pinBody = Body(pin, BodyType::Kinematic);
    Box(pin, {1.4f, 0.18f});
    for (int step = 0; step < 100; ++step) {
        pin.transform.SetPosition({0.0f, std::max(2.0f - 0.05f * static_cast<float>(step), 0.25f)});
        Step();
    }
    EXPECT_EQ(Leaked(cup), 0);

    pin.transform.SetPosition({-1.8f, 0.4f}); // through the wall, as pins stand in a level
    pinBody->SetVelocity({4.0f, 0.0f});
    Step(60);
    pinBody->SetVelocity({});
    pin.transform.SetPosition({5.0f, 2.5f});
    EXPECT_EQ(Leaked(cup), 0);

    SceneObject& rock = Object("FallingStone", {0.0f, 2.6f});
    RigidBody2D* rb = Body(rock, BodyType::Dynamic);
    rb->SetMass(2.0f);
    rb->SetVelocity({0.0f, -8.0f});
    Circle(rock, 0.28f);
    Step(150);
    EXPECT_EQ(Leaked(cup), 0);
    EXPECT_GT(rock.transform.position().y, 0.28f - 0.02f) << "the rock rests on the drops or the floor";
}

// The same pour into the same tank twice, with the drops made in the same order, ends with every
// drop in the same place, to the bit.
TEST(ParticleSolver, TheSameSceneStepsTheSameWayTwice) {
    auto run = [] {
        World world;
        PhysicsWorld::Of(world);
        auto wall = [&](Vec2 at, Vec2 size) {
            SceneObject& o = world.CreateObject("wall");
            o.transform.SetPosition(at);
            o.AddComponent<BoxCollider2D>()->SetSize(size);
        };
        wall({0.0f, -0.25f}, {3.0f, 0.5f});
        wall({-1.25f, 1.5f}, {0.5f, 3.0f});
        wall({1.25f, 1.5f}, {0.5f, 3.0f});
        std::vector<RigidBody2D*> drops;
        for (int i = 0; i < 240; ++i) {
            SceneObject& o = world.CreateObject("drop");
            o.transform.SetPosition(
                {-0.85f + 0.19f * static_cast<float>(i % 10), 0.2f + 0.21f * static_cast<float>(i / 10)});
            auto* rb = o.AddComponent<RigidBody2D>();
            rb->SetParticle(true);
            rb->SetMass(i % 3 == 0 ? 0.3f : 0.2f);
            rb->SetConstraints(i % 5 == 0 ? 0 : RigidBody2D::FreezeRotation); // some roll, as gems do
            rb->SetVelocity({0.5f * static_cast<float>(i % 7) - 1.5f, 0.0f});
            o.AddComponent<CircleCollider2D>()->SetRadius(i % 3 == 0 ? 0.1f : 0.09f);
            drops.push_back(rb);
        }
        for (int step = 0; step < 150; ++step) {
            world.Frame(0.02f);
        }
        std::vector<Vec2> out;
        for (RigidBody2D* rb : drops) {
            out.push_back(rb->position());
        }
        return out;
    };
    const std::vector<Vec2> first = run();
    const std::vector<Vec2> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], second[i]) << "drop " << i;
    }
}

} // namespace
} // namespace kast::physics_test
