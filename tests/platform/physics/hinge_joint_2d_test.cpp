/*
 * Checks that a hinge pins a point of its object to the world or to another body, that the pin
 * ends when the hinge is disabled or the connected body goes, and that angle limits hold. The
 * tests set the public fields before stepping and let gravity do the work. A weight that keeps its
 * height shows a working joint, and one that drops shows that the joint is gone.
 */
#include "physics_test_support.h"
#include "platform/physics/hinge_joint_2d.h"

#include <gtest/gtest.h>

namespace kast::physics_test {
namespace {

using BodyType = RigidBody2D::BodyType;

class HingeJoint2DTest : public PhysicsTest {};

TEST_F(HingeJoint2DTest, AHingeHoldsAWeightAtItsAnchorUntilItIsSwitchedOff) {
    for (bool toBody : {false, true}) {
        SCOPED_TRACE(toBody ? "hung from a body" : "hung from the world");
        RigidBody2D* holder = nullptr;
        if (toBody) {
            SceneObject& beam = Object("beam", {0.0f, 1.0f});
            holder = Body(beam, BodyType::Kinematic);
            Box(beam, {2.0f, 0.1f});
        }
        SceneObject& weight = Object("weight", {0.0f, 0.0f});
        auto* hinge = weight.AddComponent<HingeJoint2D>(); // before its body: order does not matter
        // In the weight's own space, so the pinned point starts at (0, 1) in the world, where the
        // beam's centre is.
        hinge->anchor = {0.0f, 1.0f};
        // Null in the first round, which pins the weight to the world.
        hinge->connectedBody = holder;
        Body(weight, BodyType::Dynamic);
        Box(weight, {0.3f, 0.3f});
        Step(100);
        EXPECT_TRUE(hinge->hasJoint());
        const Vec2 anchor = weight.transform.TransformPoint({0.0f, 1.0f});
        EXPECT_NEAR(anchor.x, 0.0f, 0.01f);
        EXPECT_NEAR(anchor.y, 1.0f, 0.01f);
        EXPECT_NEAR(weight.transform.position().y, 0.0f, 0.02f);
        EXPECT_NEAR(hinge->connectedAnchor.x, 0.0f, 1e-5f);
        // The same point as seen from the other side: (0, 0) in the space of the beam at (0, 1),
        // but (0, 1) in the world.
        EXPECT_NEAR(hinge->connectedAnchor.y, toBody ? 0.0f : 1.0f, 1e-5f);

        hinge->SetEnabled(false);
        EXPECT_FALSE(hinge->hasJoint());
        Step(25);
        // A fall of more than 1 is far beyond the 0.02 allowed above for the joint's give.
        EXPECT_LT(weight.transform.position().y, -1.0f);
        world.DestroyImmediate(weight);
        if (holder != nullptr) {
            world.DestroyImmediate(holder->gameObject());
        }
    }
}

TEST_F(HingeJoint2DTest, TheJointGoesWithTheConnectedBody) {
    SceneObject& beam = Object("beam", {0.0f, 1.0f});
    RigidBody2D* holder = Body(beam, BodyType::Kinematic);
    SceneObject& weight = Object("weight", {0.0f, 0.0f});
    Body(weight, BodyType::Dynamic);
    Box(weight, {0.3f, 0.3f});
    auto* hinge = weight.AddComponent<HingeJoint2D>();
    hinge->anchor = {0.0f, 1.0f};
    hinge->connectedBody = holder;
    Step(5);
    ASSERT_TRUE(hinge->hasJoint());
    // Takes effect during the steps that follow. The joint must go with the beam's body, while the
    // hinge component itself stays and can still be asked.
    world.Destroy(beam);
    Step(25);
    EXPECT_FALSE(hinge->hasJoint());
    EXPECT_LT(weight.transform.position().y, -1.0f);
}

TEST_F(HingeJoint2DTest, LimitsKeepTheTurnInRange) {
    SceneObject& arm = Object("arm", {1.0f, 0.0f});
    Body(arm, BodyType::Dynamic);
    Box(arm, {2.0f, 0.1f});
    auto* hinge = arm.AddComponent<HingeJoint2D>();
    hinge->anchor = {-1.0f, 0.0f}; // the arm's left end, pinned in the world; it swings down
    hinge->useLimits = true;
    // The limits count from the starting pose, in degrees. Gravity turns the arm clockwise, which
    // is negative, so it comes to rest at the lower limit.
    hinge->lowerAngle = -30.0f;
    hinge->upperAngle = 30.0f;
    Step(100);
    EXPECT_NEAR(hinge->jointAngle(), -30.0f, 1.0f);
    // The world side of the hinge does not turn and the arm started at 0, so its rotation equals
    // the joint angle.
    EXPECT_NEAR(arm.transform.rotation(), -30.0f, 1.0f);
}

} // namespace
} // namespace kast::physics_test
