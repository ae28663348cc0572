/*
 * Checks that triggers report overlaps when neither side has a dynamic body. For each case a small
 * trigger circle, child of a pin, slides across a block, and recorders on the head, the pin and
 * the block log the messages. Every meeting case expects one enter and one exit per pair; the
 * others expect silence.
 */
#include "physics_test_support.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

class TriggerOverlapsTest : public PhysicsTest {};

// A pin's head: a trigger on a kinematic body sliding right at 2 units per second past a block.
TEST_F(TriggerOverlapsTest, TriggersOnBodiesThatAreNotDynamicSeeOtherSuchColliders) {
    // PlainStatic is a collider without a rigid body, StaticBody one with a body of static type.
    // Ignored is a plain block on a layer that the head's layer does not collide with.
    enum class Other { PlainStatic, Kinematic, StaticBody, KinematicTrigger, Ignored };
    struct Case {
        const char* name;
        BodyType headType;
        Other other;
        bool meets;
    };
    const Case cases[] = {
        {"kinematic head, static block", BodyType::Kinematic, Other::PlainStatic, true},
        {"kinematic head, kinematic pin", BodyType::Kinematic, Other::Kinematic, true},
        {"kinematic head, static body", BodyType::Kinematic, Other::StaticBody, true},
        {"kinematic head, kinematic trigger", BodyType::Kinematic, Other::KinematicTrigger, true},
        {"static trigger, kinematic pin", BodyType::Static, Other::Kinematic, true},
        {"static trigger, static block", BodyType::Static, Other::PlainStatic, false},
        {"ignored layers", BodyType::Kinematic, Other::Ignored, false},
    };
    // Set once for all cases: the head is on layer 4 throughout, but the block is on 6 in the
    // ignored case alone.
    physics.IgnoreLayerCollision(4, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& block = Object("block", {0.0f, 0.0f});
        Collider2D* blockShape = Box(block, {0.5f, 0.5f}, c.other == Other::KinematicTrigger);
        if (c.other == Other::Kinematic || c.other == Other::KinematicTrigger) {
            Body(block, BodyType::Kinematic);
        } else if (c.other == Other::StaticBody) {
            Body(block, BodyType::Static);
        } else if (c.other == Other::Ignored) {
            block.SetLayer(6);
        }
        auto* blockLog = block.AddComponent<Recorder>();

        SceneObject& pin = Object("pin", {-2.0f, 0.0f});
        RigidBody2D* pinBody = Body(pin, c.headType);
        SceneObject& head = Object("head", {0.4f, 0.0f}, &pin.transform);
        head.SetLayer(4);
        Collider2D* headShape = Circle(head, 0.1f, true);
        auto* headLog = head.AddComponent<Recorder>();
        auto* pinLog = pin.AddComponent<Recorder>();

        // Both ways of moving cover 0.04 per step, so 120 steps take the head from -1.6 to 3.2.
        // The block spans -0.25 to 0.25: the circle of radius 0.1 reaches it after about 32 steps
        // and has left it after about 49, well before the end.
        for (int i = 0; i < 120; ++i) {
            if (c.headType == BodyType::Kinematic) {
                pinBody->SetVelocity({2.0f, 0.0f});
            } else {
                pin.transform.Translate({0.04f, 0.0f}); // a static trigger moved by game code
            }
            Step();
        }
        const int meets = c.meets ? 1 : 0;
        EXPECT_EQ(headLog->Count("TriggerEnter", blockShape), meets);
        EXPECT_EQ(headLog->Count("TriggerExit", blockShape), meets);
        EXPECT_EQ(pinLog->Count("TriggerEnter", blockShape), meets); // the head's body object
        EXPECT_EQ(blockLog->Count("TriggerEnter", headShape), meets);
        EXPECT_EQ(blockLog->Count("TriggerExit", headShape), meets);
        // Counts the whole log, so a repeated message or one of another kind fails as well.
        EXPECT_EQ(blockLog->messages.size(), 2u * meets);
        world.DestroyImmediate(pin);
        world.DestroyImmediate(block);
        Step();
    }
}

} // namespace
} // namespace kast::physics_test
