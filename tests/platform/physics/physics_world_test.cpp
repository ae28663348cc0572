/*
 * Checks the settings that belong to a whole physics world: which layer pairs collide, and
 * gravity. Most tests drop a small circle on the floor and judge by its height whether contact was
 * made. Settings are made through the fixture's world or through Physics2D, which acts on the
 * current world.
 */
#include "physics_test_support.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, IgnoredLayerPairsMakeNoContacts) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        physics.IgnoreLayerCollision(8, 9, ignore);
        // Read back with the layers swapped, because the setting belongs to the pair and not to an
        // order.
        EXPECT_EQ(physics.GetIgnoreLayerCollision(9, 8), ignore);
        BoxCollider2D* floor = Floor();
        floor->gameObject().SetLayer(9);
        SceneObject& stone = Object("stone", {0.0f, 0.5f});
        stone.SetLayer(8);
        Body(stone, BodyType::Dynamic);
        Circle(stone, 0.1f);
        auto* log = stone.AddComponent<Recorder>();
        Step(50);
        if (ignore) {
            // A free fall of 50 steps is about 5 units, far below the floor; a stone that lands
            // rests with its centre one radius, 0.1, above it.
            EXPECT_LT(stone.transform.position().y, -1.0f);
            EXPECT_TRUE(log->messages.empty());
        } else {
            EXPECT_NEAR(stone.transform.position().y, 0.1f, 0.02f);
            EXPECT_EQ(log->Count("CollisionEnter"), 1);
        }
        EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 8));
        world.DestroyImmediate(stone);
        world.DestroyImmediate(floor->gameObject());
    }
}

TEST_F(PhysicsWorldTest, EveryNewWorldStartsWithAllLayersColliding) {
    physics.IgnoreLayerCollision(9, 0);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(0, 9));
    // Creating a world makes it the current one, so the same static query now answers for `next`.
    World next;
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 9));
    EXPECT_NE(PhysicsWorld::Current(), &physics);
}

TEST_F(PhysicsWorldTest, ChangingAnObjectsLayerRefiltersItsColliders) {
    Floor();
    SceneObject& gem = Object("gem", {0.0f, 0.1f});
    Body(gem, BodyType::Dynamic);
    SceneObject& shell = Object("shell", {0.0f, 0.0f}, &gem.transform); // a child collider too
    Circle(gem, 0.1f);
    Circle(shell, 0.1f);
    Step(20);
    ASSERT_NEAR(gem.transform.position().y, 0.1f, 0.02f);
    physics.IgnoreLayerCollision(5, 0);
    // Moves the object's own collider to layer 5; the child keeps layer 0.
    gem.SetLayer(5);
    Step(20);
    EXPECT_NEAR(gem.transform.position().y, 0.1f, 0.02f); // the child still stands on the floor
    shell.SetLayer(5);
    Step(20);
    // With both circles filtered out, 20 steps of falling take it about 0.82 down, to -0.72.
    EXPECT_LT(gem.transform.position().y, -0.5f);
}

TEST_F(PhysicsWorldTest, GravityIsSettable) {
    EXPECT_EQ(physics.gravity(), (Vec2{0.0f, -9.81f}));
    Physics2D::SetGravity({2.0f, 0.0f});
    SceneObject& o = Object("gas", {0.0f, 0.0f});
    RigidBody2D* rb = Body(o, BodyType::Dynamic);
    Circle(o, 0.1f);
    Step(10);
    // 10 steps of 0.02 s at 2 units per second squared give 0.4.
    EXPECT_NEAR(rb->velocity().x, 0.4f, 1e-4f);
    EXPECT_EQ(rb->velocity().y, 0.0f);
}

} // namespace
} // namespace kast::physics_test
