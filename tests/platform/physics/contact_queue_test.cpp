/*
 * Checks which collision and trigger messages components receive, and from whose point of view.
 * Contacts arising in a step are delivered to the components of both objects, and to the object
 * that holds the body when the collider sits below it. Recorder keeps each message with the other
 * collider, so tests can count by kind and partner. Objects that are switched off or destroyed
 * drop out of delivery, even for messages already due in the same step.
 */
#include "physics_test_support.h"
#include "platform/physics/edge_collider_2d.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

class ContactMessagesTest : public PhysicsTest {};

TEST_F(ContactMessagesTest, CollisionReachesBothSidesWithTheOtherCollider) {
    BoxCollider2D* floor = Floor();
    auto* floorLog = floor->gameObject().AddComponent<Recorder>();
    SceneObject& ball = Object("ball", {0.0f, 0.5f});
    RigidBody2D* rb = Body(ball, BodyType::Dynamic);
    CircleCollider2D* ballShape = Circle(ball, 0.1f);
    auto* ballLog = ball.AddComponent<Recorder>();
    Step(30);

    ASSERT_EQ(ballLog->Count("CollisionEnter"), 1);
    // In each message, collider is the other side and otherCollider the receiver's own. The
    // floor's copy further down must be the mirror image of this one.
    const Collision2D& mine = ballLog->First("CollisionEnter")->collision;
    EXPECT_EQ(mine.collider, floor);
    EXPECT_EQ(mine.otherCollider, ballShape);
    EXPECT_EQ(mine.gameObject, &floor->gameObject());
    // The floor has no RigidBody2D component, so its side is null.
    EXPECT_EQ(mine.rigidbody, nullptr);
    EXPECT_EQ(mine.otherRigidbody, rb);
    ASSERT_GE(mine.contactCount, 1);
    EXPECT_NEAR(mine.contacts[0].normal.y, 1.0f, 1e-4f); // from the floor towards the ball
    EXPECT_NEAR(mine.contacts[0].point.y, 0.0f, 0.02f);
    // Relative velocity is the other side's minus the receiver's own: 0 - (-v) = v for the ball,
    // and -v for the floor.
    EXPECT_GT(mine.relativeVelocity.y, 2.0f); // the floor comes up at the falling ball

    ASSERT_EQ(floorLog->Count("CollisionEnter"), 1);
    const Collision2D& theirs = floorLog->First("CollisionEnter")->collision;
    EXPECT_EQ(theirs.collider, ballShape);
    EXPECT_EQ(theirs.otherCollider, floor);
    EXPECT_EQ(theirs.rigidbody, rb);
    EXPECT_NEAR(theirs.contacts[0].normal.y, -1.0f, 1e-4f);
    EXPECT_LT(theirs.relativeVelocity.y, -2.0f);

    ball.transform.SetPosition({0.0f, 3.0f}); // lifted off
    Step();
    // The filter checks that the exit names the same partner as the enter did.
    EXPECT_EQ(ballLog->Count("CollisionExit", floor), 1);
    EXPECT_EQ(floorLog->Count("CollisionExit", ballShape), 1);
    // Two solid shapes give collision messages only.
    EXPECT_EQ(ballLog->Count("TriggerEnter"), 0);
}

TEST_F(ContactMessagesTest, AColliderOfSeveralPiecesMakesOneContact) {
    SceneObject& ground = Object("ground", {0.0f, 0.0f});
    auto* line = ground.AddComponent<EdgeCollider2D>();
    // Two segments that meet at x = 0. The crate, 1 wide, covers x from -0.5 to 0.5 and so rests
    // on both.
    line->SetPoints({{-5.0f, 0.0f}, {0.0f, 0.0f}, {5.0f, 0.0f}});
    auto* groundLog = ground.AddComponent<Recorder>();
    SceneObject& crate = Object("crate", {0.0f, 0.6f});
    Body(crate, BodyType::Dynamic);
    Box(crate, {1.0f, 1.0f}); // lands across the joint of the two segments
    auto* crateLog = crate.AddComponent<Recorder>();
    Step(30);
    ASSERT_NEAR(crate.transform.position().y, 0.5f, 0.03f);
    // Two pairs of shapes touch here, but they belong to the same two colliders and must be
    // reported as one enter.
    EXPECT_EQ(crateLog->Count("CollisionEnter", line), 1);
    EXPECT_EQ(groundLog->Count("CollisionEnter"), 1);
    // At x = 3 the crate covers 2.5 to 3.5, so the contact with the left segment ends. That is no
    // exit as long as another piece still touches.
    crate.transform.SetPosition({3.0f, 0.52f}); // onto one segment only: still touching
    Step(5);
    EXPECT_EQ(crateLog->Count("CollisionExit"), 0);
    crate.transform.SetPosition({3.0f, 4.0f});
    Step();
    EXPECT_EQ(crateLog->Count("CollisionExit", line), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit"), 1);
}

TEST_F(ContactMessagesTest, TriggerReachesBothObjectsAndTheBodyObjectAbove) {
    SceneObject& lava = Object("lava", {0.0f, 0.0f});
    BoxCollider2D* lavaShape = Box(lava, {4.0f, 0.5f});
    auto* lavaLog = lava.AddComponent<Recorder>();
    SceneObject& hero = Object("hero", {0.0f, 2.0f});
    Body(hero, BodyType::Dynamic);
    auto* heroLog = hero.AddComponent<Recorder>();
    SceneObject& head = Object("head", {0.0f, 0.3f}, &hero.transform);
    // The only shape of the hero sits on the child and is a trigger. The hero itself can hear of
    // the lava only through its body.
    CircleCollider2D* headShape = Circle(head, 0.2f, true);
    auto* headLog = head.AddComponent<Recorder>();
    Step(60); // falls in and through: the hero has no solid shape

    // The head's top is 0.5 above the hero's centre and the lava ends at y = -0.25. Below -1 the
    // head is therefore clear of it and the exit is due.
    ASSERT_LT(hero.transform.position().y, -1.0f);
    for (Recorder* r : {heroLog, headLog}) {
        EXPECT_EQ(r->Count("TriggerEnter", lavaShape), 1);
        EXPECT_EQ(r->Count("TriggerExit", lavaShape), 1);
        // One enter and one exit for each receiver; more would mean the message was delivered
        // twice.
        EXPECT_EQ(r->messages.size(), 2u);
    }
    // The lava is told of the collider that touched it, the head's, not of the object with the
    // body.
    EXPECT_EQ(lavaLog->Count("TriggerEnter", headShape), 1);
    EXPECT_EQ(lavaLog->Count("TriggerExit", headShape), 1);
    EXPECT_EQ(lavaLog->messages.size(), 2u);
}

// On its first trigger message, switches off a chosen object: itself, or the ball it did not hear of.
class Switcher : public Component {
public:
    std::vector<SceneObject*> balls;
    bool self = false;
    int heard = 0;
    // Later messages are counted but not acted on, so heard still shows whether a second one got
    // through.
    void OnTriggerEnter2D(Collider2D& other) override {
        if (++heard > 1) {
            return;
        }
        if (self) {
            gameObject().SetActive(false);
            return;
        }
        for (SceneObject* b : balls) {
            // The ball that was reported stays on. Only the other one, whose message is still
            // waiting, is switched off.
            if (b != &other.gameObject()) {
                b->SetActive(false);
            }
        }
    }
};

TEST_F(ContactMessagesTest, MessagesForObjectsSwitchedOffBeforeDeliveryAreDropped) {
    for (bool self : {false, true}) {
        SCOPED_TRACE(self ? "the receiver switches itself off" : "the receiver switches the other ball off");
        SceneObject& zone = Object("zone", {0.0f, 0.0f});
        Box(zone, {4.0f, 0.5f}, true);
        // Must be added before the Recorder: components hear a message in the order they were
        // added, and the self case relies on the zone being off by the time the Recorder's turn
        // comes.
        auto* switcher = zone.AddComponent<Switcher>();
        switcher->self = self;
        auto* zoneLog = zone.AddComponent<Recorder>();
        std::vector<Recorder*> ballLogs;
        for (float x : {-1.0f, 1.0f}) {
            SceneObject& ball = Object("ball", {x, 0.5f});
            Body(ball, BodyType::Dynamic);
            Circle(ball, 0.1f);
            ballLogs.push_back(ball.AddComponent<Recorder>());
            switcher->balls.push_back(&ball);
        }
        Step(20); // both balls reach the zone in the same step
        const int ballEnters = ballLogs[0]->Count("TriggerEnter") + ballLogs[1]->Count("TriggerEnter");
        if (self) {
            EXPECT_EQ(switcher->heard, 1);
            EXPECT_EQ(zoneLog->messages.size(), 0u); // switched off by the component before it
            // The second ball's message is dropped because the zone is off. The first ball may
            // have heard its own before or after the zone, so both 0 and 1 are accepted.
            EXPECT_LE(ballEnters, 1);
        } else {
            EXPECT_EQ(switcher->heard, 1);
            EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
            // The ball that was reported gets its message. The one switched off meanwhile gets
            // none, and the zone does not hear of it either.
            EXPECT_EQ(ballEnters, 1);
        }
        for (SceneObject* b : switcher->balls) {
            world.DestroyImmediate(*b);
        }
        world.DestroyImmediate(zone);
    }
}

TEST_F(ContactMessagesTest, LeavingObjectsSendNothingMore) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        BoxCollider2D* floor = Floor();
        auto* floorLog = floor->gameObject().AddComponent<Recorder>();
        SceneObject& ball = Object("ball", {0.0f, 0.2f});
        Body(ball, BodyType::Dynamic);
        Circle(ball, 0.1f);
        Step(30);
        ASSERT_EQ(floorLog->Count("CollisionEnter"), 1);
        const int bodies = physics.bodyCount();
        if (destroy) {
            world.Destroy(ball);
        } else {
            ball.SetActive(false);
        }
        Step(10);
        // Still just the enter: an object that goes away or is switched off causes no exit on the
        // side that stays.
        EXPECT_EQ(floorLog->messages.size(), 1u);
        // Deactivating keeps the body in the world and only takes it out of play, while destroying
        // removes it.
        EXPECT_EQ(physics.bodyCount(), destroy ? bodies - 1 : bodies);
        // The line ends at 0.01, just above the floor's surface at 0, so a hit could come only
        // from the ball.
        EXPECT_FALSE(Physics2D::LineCast({0.0f, 1.0f}, {0.0f, 0.01f}));
        // In the other round the ball is already gone and the reference must not be used again.
        if (!destroy) {
            world.DestroyImmediate(ball);
        }
        world.DestroyImmediate(floor->gameObject());
    }
}

} // namespace
} // namespace kast::physics_test
