/*
 * Checks how a rigid body and its object's transform drive each other. Stepping moves the body and
 * the transform follows; moving the transform, or a parent's, places the body at the next step.
 * Further tests cover frozen axes, kinematic motion, mass, deactivation, MovePosition and the
 * fields read from JSON. Tests that loop over cases destroy their object at the end of each pass,
 * so that the next one starts in an empty world.
 */
#include "physics_test_support.h"
#include "platform/content/json_fields.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

class RigidBody2DTest : public PhysicsTest {};

// The 1e-3 tolerance is tight enough to pin the integration order: at full gravity 50 steps drop
// 5.003, while the continuous formula g t^2 / 2 would give 4.905.
TEST_F(RigidBody2DTest, FallsUnderGravityAndItsTransformFollows) {
    for (float gravityScale : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(gravityScale);
        SceneObject& o = Object("ball", {0.0f, 10.0f});
        RigidBody2D* rb = Body(o, BodyType::Dynamic, gravityScale);
        Circle(o, 0.1f);
        const int steps = 50;
        Step(steps);
        // Semi-implicit Euler: after n steps of h the drop is g h^2 n (n + 1) / 2.
        const float h = 0.02f;
        const float drop = 9.81f * gravityScale * h * h * steps * (steps + 1) / 2.0f;
        EXPECT_NEAR(o.transform.position().y, 10.0f - drop, 1e-3f);
        EXPECT_NEAR(o.transform.position().x, 0.0f, 1e-6f);
        // Compared exactly: the transform is expected to hold the body's own position, not a
        // rounded copy.
        EXPECT_EQ(o.transform.position(), rb->position());
        EXPECT_NEAR(rb->velocity().y, -9.81f * gravityScale * steps * h, 1e-3f);
        world.DestroyImmediate(o);
    }
}

TEST_F(RigidBody2DTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    SceneObject& o = Object("pin", {0.0f, 0.0f});
    RigidBody2D* rb = Body(o, BodyType::Dynamic, 0.0f);
    Box(o, {1.0f, 0.2f});
    rb->SetVelocity({1.0f, 0.0f});
    Step();
    // The first step had moved the body to 0.02. The transform now overrides that, and the next
    // step adds 1 * 0.02 to the new place, hence 5.02.
    o.transform.SetPosition({5.0f, 5.0f});
    o.transform.SetRotation(90.0f);
    Step();
    EXPECT_NEAR(rb->position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(o.transform.position().x, 5.02f, 1e-4f);

    // A child of a moved parent is moved too.
    SceneObject& parent = Object("parent", {0.0f, 0.0f});
    SceneObject& child = Object("child", {1.0f, 0.0f}, &parent.transform);
    // Kinematic and without velocity, so a change in its height can come from the parent alone.
    RigidBody2D* childBody = Body(child, BodyType::Kinematic);
    Circle(child, 0.1f);
    Step();
    parent.transform.SetPosition({0.0f, 3.0f});
    Step();
    EXPECT_NEAR(childBody->position().y, 3.0f, 1e-5f);

    // So is a moving body two levels down, each time, though nothing between looks at it.
    SceneObject& top = Object("top", {10.0f, 0.0f});
    SceneObject& middle = Object("middle", {0.0f, 0.0f}, &top.transform);
    SceneObject& drop = Object("drop", {0.0f, 0.0f}, &middle.transform);
    RigidBody2D* dropBody = Body(drop, BodyType::Dynamic, 0.0f);
    Circle(drop, 0.1f);
    dropBody->SetVelocity({1.0f, 0.0f});
    Step();
    // Repeated because a parent's move that is noticed just the first time would pass a single
    // round. The body also moves by itself in x, so its transform is written by physics between
    // the moves.
    for (int move = 1; move <= 3; ++move) {
        top.transform.SetPosition(top.transform.position() + Vec2{0.0f, 3.0f});
        Step();
        EXPECT_NEAR(dropBody->position().y, 3.0f * static_cast<float>(move), 1e-4f) << move;
        EXPECT_NEAR(drop.transform.position().y, 3.0f * static_cast<float>(move), 1e-4f) << move;
    }
}

TEST_F(RigidBody2DTest, FrozenAxesHoldUnderASidewaysPush) {
    struct Case {
        const char* name;
        int constraints;
    };
    const Case cases[] = {
        {"free", RigidBody2D::None},
        {"x", RigidBody2D::FreezePositionX},
        {"y", RigidBody2D::FreezePositionY},
        {"rotation", RigidBody2D::FreezeRotation},
        {"x and rotation", RigidBody2D::FreezePositionX | RigidBody2D::FreezeRotation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = Object("hero", {1.0f, 2.0f});
        RigidBody2D* rb = Body(o, BodyType::Dynamic, 0.0f);
        Box(o, {0.5f, 1.0f});
        rb->SetConstraints(c.constraints);
        Step();
        // Pushed sideways and up, above its centre, so that it would also turn.
        rb->AddImpulseAtPosition({3.0f, 1.0f}, {1.0f, 2.4f});
        Step(10);
        const bool fx = (c.constraints & RigidBody2D::FreezePositionX) != 0;
        const bool fy = (c.constraints & RigidBody2D::FreezePositionY) != 0;
        const bool fr = (c.constraints & RigidBody2D::FreezeRotation) != 0;
        const Vec2 p = o.transform.position();
        // Works both ways: a frozen axis must keep its exact value, and a free one must have
        // changed. A tolerance here would hide slow drift on a frozen axis.
        EXPECT_EQ(p.x == 1.0f, fx) << p.x;
        EXPECT_EQ(p.y == 2.0f, fy) << p.y;
        EXPECT_EQ(o.transform.rotation() == 0.0f, fr) << o.transform.rotation();
        if (fx) {
            EXPECT_EQ(rb->velocity().x, 0.0f);
        }
        if (fy) {
            EXPECT_EQ(rb->velocity().y, 0.0f);
        }
        world.DestroyImmediate(o);
    }
}

// The body keeps the default gravity scale of 1, yet neither its path nor its velocity may show
// any gravity. With velocity (3, 4), five steps lead from (0.5, -1) to (0.8, -0.6).
TEST_F(RigidBody2DTest, KinematicBodyMovesVelocityTimesTheStepEachStep) {
    for (Vec2 v : {Vec2{1.0f, 0.0f}, Vec2{0.0f, -2.5f}, Vec2{3.0f, 4.0f}}) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y);
        SceneObject& o = Object("pin", {0.5f, -1.0f});
        RigidBody2D* rb = Body(o, BodyType::Kinematic);
        Box(o, {1.0f, 0.2f});
        rb->SetVelocity(v);
        for (int k = 1; k <= 5; ++k) {
            Step();
            EXPECT_NEAR(o.transform.position().x, 0.5f + v.x * 0.02f * k, 1e-5f);
            EXPECT_NEAR(o.transform.position().y, -1.0f + v.y * 0.02f * k, 1e-5f);
        }
        EXPECT_EQ(rb->velocity(), v);
        world.DestroyImmediate(o);
    }
}

// A collider added first exists before there is a body to carry it, so it has to be attached when
// the body arrives. In both orders the mass set by hand must win over one derived from the shape.
TEST_F(RigidBody2DTest, MassIsTheConfiguredOneWhateverTheComponentOrder) {
    for (bool colliderFirst : {false, true}) {
        SCOPED_TRACE(colliderFirst);
        SceneObject& o = Object("stone", {0.0f, 0.0f});
        Collider2D* c = nullptr;
        if (colliderFirst) {
            c = Box(o, {2.0f, 2.0f});
        }
        RigidBody2D* rb = Body(o, BodyType::Dynamic, 0.0f);
        rb->SetMass(2.0f);
        if (!colliderFirst) {
            c = Box(o, {2.0f, 2.0f});
        }
        EXPECT_EQ(c->attachedRigidbody(), rb);
        rb->AddImpulse({4.0f, 0.0f});
        // Impulse 4 over mass 2 gives speed 2. A mass equal to the box's area, 4, would give 1.
        // The velocity is read without a step, so the impulse must act at once.
        EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
        world.DestroyImmediate(o);
    }
}

TEST_F(RigidBody2DTest, DeactivatedObjectStopsAndResumesWhereItWasPut) {
    SceneObject& o = Object("ball", {0.0f, 5.0f});
    RigidBody2D* rb = Body(o, BodyType::Dynamic);
    Circle(o, 0.1f);
    Step(5);
    // While inactive the object neither falls nor shows up in queries, which the two checks after
    // the ten steps confirm.
    o.SetActive(false);
    const Vec2 held = o.transform.position();
    Step(10);
    EXPECT_EQ(o.transform.position(), held);
    EXPECT_EQ(Physics2D::OverlapPoint(held), nullptr);
    o.transform.SetPosition({3.0f, 5.0f}); // placed while inactive, like a pooled object
    o.SetActive(true);
    Step();
    // The body must start from the new transform and not from where it was switched off; the lower
    // y shows that gravity works again.
    EXPECT_NEAR(rb->position().x, 3.0f, 1e-5f);
    EXPECT_LT(rb->position().y, 5.0f);
}

TEST_F(RigidBody2DTest, MovePositionArrivesInOneStepAndLeavesTheVelocity) {
    SceneObject& o = Object("saw", {0.0f, 0.0f});
    RigidBody2D* rb = Body(o, BodyType::Kinematic);
    Circle(o, 0.3f);
    // The target is reached within the next step without showing up as velocity. The second step
    // checks that the move is used up, since a leftover would carry the saw on past 0.4.
    rb->MovePosition({0.4f, -0.2f});
    Step();
    EXPECT_NEAR(o.transform.position().x, 0.4f, 1e-5f);
    EXPECT_NEAR(o.transform.position().y, -0.2f, 1e-5f);
    EXPECT_EQ(rb->velocity(), Vec2{});
    Step();
    EXPECT_NEAR(o.transform.position().x, 0.4f, 1e-5f);
}

TEST_F(RigidBody2DTest, ConfiguredFieldsLoadAndReachALiveBody) {
    SceneObject& o = Object("sword", {0.0f, 0.0f});
    RigidBody2D* rb = Body(o, BodyType::Dynamic);
    Box(o, {0.2f, 1.0f});
    // The body is already live and dynamic, so reading these fields must change it in place and
    // not just store values for later.
    const Json fields = Json::parse(R"({"bodyType": "Kinematic", "mass": 3, "gravityScale": 0.1,
        "freezeRotation": true, "sharedMaterial": {"name": "Stone", "friction": 0.9, "bounciness": 0.2}})");
    ContentErrors errors;
    ReadContext ctx;
    ctx.errors = &errors;
    JsonReader reader(fields, ctx);
    rb->Describe(reader);
    // An empty error list after this call means that Describe consumed every key in the text.
    reader.CheckUnknown({});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rb->bodyType(), BodyType::Kinematic);
    // The JSON has a separate boolean for each frozen axis, while the component keeps them as bits
    // of one value.
    EXPECT_EQ(rb->constraints(), RigidBody2D::FreezeRotation);
    EXPECT_EQ(rb->sharedMaterial().name, "Stone");
    rb->SetVelocity({0.0f, 1.0f});
    Step(5);
    EXPECT_NEAR(o.transform.position().y, 0.1f, 1e-5f); // kinematic now: no gravity

    Json written;
    // The same Describe call serves for writing. Fields missing from the input, such as
    // freezePositionX, are written too, with their current value.
    JsonWriter writer(written, [](kast::Object*) { return Json(); });
    rb->Describe(writer);
    EXPECT_EQ(written["bodyType"], "Kinematic");
    EXPECT_EQ(written["mass"], 3.0f);
    EXPECT_EQ(written["freezeRotation"], true);
    EXPECT_EQ(written["freezePositionX"], false);
    EXPECT_EQ(written["sharedMaterial"]["friction"], 0.9f);
}

} // namespace
} // namespace kast::physics_test
