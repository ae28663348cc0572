#include "physics_test_support.h"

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
    for (const b2Contact* c = physics.box2d().GetContactList(); c != nullptr; c = c->GetNext()) {
        EXPECT_TRUE(c->GetFixtureA()->GetBody()->GetType() == b2_staticBody ||
                    c->GetFixtureB()->GetBody()->GetType() == b2_staticBody)
            << "drops meet one another outside the engine";
    }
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

} // namespace
} // namespace kast::physics_test
