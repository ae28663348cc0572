/*
 * Checks how colliders turn their settings and the object's transform into physics shapes, and
 * which body those shapes belong to. A collider with no body at or above its object gets a static
 * one of its own, and moves to a real body when one is added. The tests build objects through the
 * PhysicsTest helpers and read the outcome from bounds, point queries and the body count. Changes
 * of scale take effect at a step, so those tests call Step before they look.
 */
#include "physics_test_support.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/polygon_collider_2d.h"

#include <functional>
#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

class Collider2DTest : public PhysicsTest {};

constexpr float kSkin = 0.01f; // the engine's rounding of polygon and edge shapes

TEST_F(Collider2DTest, ShapesFollowOffsetAndWorldScale) {
    struct Case {
        const char* name;
        std::function<Collider2D*(SceneObject&)> make;
        Bounds expected; // object at (2, 1), scale (2, 3) under a parent scaled (1, 1)
    };
    const Case cases[] = {
        {"box",
         [](SceneObject& o) {
             // The offset is scaled too: 0.5 * 2 puts the centre at (3, 1). The size becomes 2 by
             // 3, so the box reaches from (2, -0.5) to (4, 2.5).
             auto* c = o.AddComponent<BoxCollider2D>();
             c->SetSize({1.0f, 1.0f});
             c->SetOffset({0.5f, 0.0f});
             return c;
         },
         {{2.0f, -0.5f}, {4.0f, 2.5f}}},
        {"circle takes the larger scale",
         [](SceneObject& o) {
             // A circle can't be stretched, so the radius takes the larger factor: 0.5 * 3 = 1.5.
             // The offset still scales by axis, which puts the centre at (2, 1 + 3).
             auto* c = o.AddComponent<CircleCollider2D>();
             c->SetRadius(0.5f);
             c->SetOffset({0.0f, 1.0f});
             return c;
         },
         {{0.5f, 2.5f}, {3.5f, 5.5f}}},
        {"polygon",
         [](SceneObject& o) {
             // The corners land on (2, 1), (4, 1) and (2, 4), which gives the expected bounds.
             auto* c = o.AddComponent<PolygonCollider2D>();
             c->SetPoints({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
             return c;
         },
         {{2.0f, 1.0f}, {4.0f, 4.0f}}},
        {"edge",
         [](SceneObject& o) {
             // The points land on (0, 1), (2, 4) and (4, 1). An open line has bounds like any
             // other shape.
             auto* c = o.AddComponent<EdgeCollider2D>();
             c->SetPoints({{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}});
             return c;
         },
         {{0.0f, 1.0f}, {4.0f, 4.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = Object("shape", {2.0f, 1.0f});
        o.transform.SetLocalScale({2.0f, 3.0f});
        Collider2D* collider = c.make(o);
        // True unless the name begins with "circle", so renaming that case would change the margin
        // it is checked with.
        const bool skinned = std::string(c.name).rfind("circle", 0) != 0;
        const float skin = skinned ? kSkin : 0.0f;
        const Bounds b = collider->bounds();
        EXPECT_NEAR(b.min.x, c.expected.min.x - skin, 1e-4f);
        EXPECT_NEAR(b.min.y, c.expected.min.y - skin, 1e-4f);
        EXPECT_NEAR(b.max.x, c.expected.max.x + skin, 1e-4f);
        EXPECT_NEAR(b.max.y, c.expected.max.y + skin, 1e-4f);
        EXPECT_EQ(collider->attachedRigidbody(), nullptr); // a static body of its own
        // Removed at once, because the next case puts its shape in the same place.
        world.DestroyImmediate(o);
    }
}

TEST_F(Collider2DTest, RescalingAnObjectRebuildsItsShapesAtTheNextStep) {
    for (bool withBody : {false, true}) {
        SCOPED_TRACE(withBody ? "on a body" : "static");
        SceneObject& o = Object("gem", {1.0f, 0.0f});
        o.transform.SetLocalScale({2.0f, 2.0f});
        if (withBody) {
            Body(o, BodyType::Kinematic);
        }
        CircleCollider2D* shape = Circle(o, 0.5f);
        // Diameter 2 * 0.5 * 2 = 2 at first, and 2 * 0.5 * 0.5 = 0.5 after the rescale.
        EXPECT_NEAR(shape->bounds().Size().x, 2.0f, 1e-4f);
        o.transform.SetLocalScale({0.5f, 0.5f});
        Step();
        EXPECT_NEAR(shape->bounds().Size().x, 0.5f, 1e-4f);
        EXPECT_NEAR(shape->bounds().Center().x, 1.0f, 1e-4f);
        // The old circle covered x from 0 to 2, the new one covers 0.75 to 1.25. A hit at 1.6
        // would mean that the old shape was left behind.
        EXPECT_EQ(Physics2D::OverlapPoint({1.6f, 0.0f}), nullptr);
        world.DestroyImmediate(o);
        // The body must go with the object, whether it was added by the test or made for the
        // static collider.
        EXPECT_EQ(physics.bodyCount(), 0);
    }
}

TEST_F(Collider2DTest, ConcaveAndLargePolygonsAreSplitIntoConvexPieces) {
    SceneObject& l = Object("L", {0.0f, 0.0f});
    auto* shapeL = l.AddComponent<PolygonCollider2D>();
    // An L, clockwise: the notch at the top right must stay empty.
    shapeL->SetPoints({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}});
    EXPECT_TRUE(shapeL->OverlapPoint({0.5f, 1.5f}));
    EXPECT_TRUE(shapeL->OverlapPoint({1.5f, 0.5f}));
    EXPECT_TRUE(shapeL->OverlapPoint({0.5f, 0.5f}));
    // This point lies in the notch. A convex hull around the corners or a wrongly cut piece would
    // cover it.
    EXPECT_FALSE(shapeL->OverlapPoint({1.5f, 1.5f}));

    SceneObject& round = Object("round", {10.0f, 0.0f});
    auto* shapeRound = round.AddComponent<PolygonCollider2D>();
    std::vector<Vec2> ring;
    for (int i = 0; i < 16; ++i) {
        // 16 corners on a circle of radius 1, one every 22.5 degrees, counter-clockwise where the
        // L was clockwise.
        ring.push_back(Vec2{1.0f, 0.0f}.Rotated(22.5f * static_cast<float>(i)));
    }
    shapeRound->SetPoints(ring);
    // Probes next to the middle of each side. A side's middle is cos(11.25 degrees) = 0.98 from
    // the centre, so 0.95 is just inside, and a missing piece would show at its own index.
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(
            shapeRound->OverlapPoint(Vec2{10.0f, 0.0f} + Vec2{0.95f, 0.0f}.Rotated(22.5f * i + 11.0f)))
            << i;
    }
    // Outside the corner at x = 11 by 0.05, which is more than the skin of 0.01.
    EXPECT_FALSE(shapeRound->OverlapPoint({11.05f, 0.0f}));
}

TEST_F(Collider2DTest, ChildColliderMovesWithTheNearestBodyAbove) {
    SceneObject& hero = Object("hero", {0.0f, 5.0f});
    SceneObject& head = Object("head", {0.0f, 0.5f}, &hero.transform);
    SceneObject& hat = Object("hat", {0.0f, 0.2f}, &head.transform);
    CircleCollider2D* hatShape = Circle(hat, 0.1f, true);
    RigidBody2D* rb = Body(hero, BodyType::Dynamic);
    // The collider was there before the body and sits two levels below it, with no body in between
    // to claim it.
    EXPECT_EQ(hatShape->attachedRigidbody(), rb);
    Step(10);
    // The local heights add up, 0.5 + 0.2 = 0.7, and must still hold after the hero has fallen.
    EXPECT_NEAR(hatShape->bounds().Center().y, hero.transform.position().y + 0.7f, 1e-4f);
    EXPECT_LT(hero.transform.position().y, 5.0f);
}

TEST_F(Collider2DTest, ABodyAddedLaterTakesTheCollidersBelowIt) {
    SceneObject& rock = Object("rock", {0.0f, 5.0f});
    BoxCollider2D* shape = Box(rock, {1.0f, 1.0f});
    Step();
    EXPECT_EQ(shape->attachedRigidbody(), nullptr);
    // Without a body nothing makes the rock fall.
    EXPECT_EQ(rock.transform.position().y, 5.0f);
    RigidBody2D* rb = Body(rock, BodyType::Dynamic);
    EXPECT_EQ(shape->attachedRigidbody(), rb);
    Step(5);
    EXPECT_LT(rock.transform.position().y, 5.0f);

    // And without it the collider is static again, where the body left it.
    world.Destroy(*rb);
    // Destroy takes effect at the end of a frame, so the resting height is read only after this
    // step.
    Step();
    const float y = rock.transform.position().y;
    Step(5);
    EXPECT_EQ(shape->attachedRigidbody(), nullptr);
    EXPECT_EQ(rock.transform.position().y, y);
    EXPECT_TRUE(shape->OverlapPoint({0.0f, y}));
}

TEST_F(Collider2DTest, DisablingRemovesTheShapeAndEnablingRestoresIt) {
    SceneObject& wall = Object("wall", {0.0f, 0.0f});
    BoxCollider2D* shape = Box(wall, {1.0f, 1.0f});
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), shape);
    shape->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), nullptr);
    // The static body is removed along with its shape, not left behind empty.
    EXPECT_EQ(physics.bodyCount(), 0);
    shape->SetEnabled(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0.0f, 0.0f}), shape);
    shape->SetSize({4.0f, 1.0f});
    // At width 4 the box reaches x = 2. The former width of 1 ended at 0.5, so this hit shows that
    // the new size took effect without a step.
    EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 0.0f}), shape);
}

TEST_F(Collider2DTest, BadShapesAreRefusedWithoutACrash) {
    SceneObject& o = Object("broken", {0.0f, 0.0f});
    auto* flat = o.AddComponent<PolygonCollider2D>();
    // Three points on one line enclose no area, so no shape comes of them.
    flat->SetPoints({{0, 0}, {1, 0}, {2, 0}});
    auto* tiny = o.AddComponent<CircleCollider2D>();
    tiny->SetRadius(0.0f);
    auto* box = o.AddComponent<BoxCollider2D>();
    box->SetSize({-1.0f, 2.0f}); // refused: keeps the default
    // NaN needs its own refusal, since comparisons with it are false and a plain range check can
    // let it through.
    box->SetSize({std::nanf(""), 1.0f});
    EXPECT_EQ(box->size(), (Vec2{1.0f, 1.0f}));
    EXPECT_FALSE(flat->OverlapPoint({1.0f, 0.0f}));
    EXPECT_FALSE(tiny->OverlapPoint({0.0f, 0.0f}));
    EXPECT_TRUE(box->OverlapPoint({0.4f, 0.4f}));
    EXPECT_FALSE(box->OverlapPoint({1.0f, 1.0f})); // no stand-in box in the flat polygon's place
    // The step must also run with the shapeless colliders in place.
    Step();
}

} // namespace
} // namespace kast::physics_test
