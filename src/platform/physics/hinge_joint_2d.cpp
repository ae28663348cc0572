/*
 * Makes a Box2D revolute joint from the component's fields and ties its life to the component's.
 * OnEnable only queues the hinge with the PhysicsWorld, while OnDisable and OnDestroy ask that
 * world to drop the joint. Build checks that both bodies can be joined, then works out the anchors
 * in world space and converts them to each body's frame.
 */
#include "platform/physics/hinge_joint_2d.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body_2d.h"

#include <box2d/box2d.h>

namespace kast {

b2RevoluteJoint* HingeJoint2D::Build(b2World& world, b2Body& ground) {
    const std::string& who = gameObject().name;
    RigidBody2D* own = GetComponent<RigidBody2D>();
    if (own == nullptr || own->m_link == nullptr) {
        log::Warning("hinge on '", who, "': its object has no enabled RigidBody2D; no joint");
        return nullptr;
    }
    // Box2D can only join bodies of the same b2World, and a particle's body sits in another one.
    if (own->m_link->body->GetWorld() != &world) {
        log::Warning("hinge on '", who,
                     "': its body is a particle, which the particle solver moves; no joint");
        return nullptr;
    }
    const Transform& tb = own->transform();
    b2Body* bodyA = &ground;
    const Transform* ta = nullptr;
    if (connectedBody) {
        RigidBody2D* other = connectedBody.Get();
        // m_link is tested before anything reads its body. Two components with the same link share
        // one b2Body, which cannot be hinged to itself.
        if (other->m_link == nullptr || other->m_link == own->m_link) {
            log::Warning("hinge on '", who, "': connected body '", other->gameObject().name,
                         "' is not active or is its own body; no joint");
            return nullptr;
        }
        if (other->m_link->body->GetWorld() != &world) {
            log::Warning("hinge on '", who, "': connected body '", other->gameObject().name,
                         "' is a particle, which the particle solver moves; no joint");
            return nullptr;
        }
        bodyA = other->m_link->body;
        ta = &other->transform();
    }
    // Anchors in each body's frame, from the transforms (the bodies agree with them by the step).
    const Vec2 worldAnchor = transform().TransformPoint(anchor);
    Vec2 worldConnected;
    if (autoConfigureConnectedAnchor) {
        worldConnected = worldAnchor;
        connectedAnchor = ta != nullptr ? ta->InverseTransformPoint(worldAnchor) : worldAnchor;
    } else {
        worldConnected = ta != nullptr ? ta->TransformPoint(connectedAnchor) : connectedAnchor;
    }
    b2RevoluteJointDef def;
    def.bodyA = bodyA;
    def.bodyB = own->m_link->body;
    // With no connected body the world point is passed on unchanged as ground's local anchor,
    // which is right only while ground sits unrotated at the origin.
    def.localAnchorA =
        ToB2(ta != nullptr ? PhysicsWorld::WorldToBody(*ta).Apply(worldConnected) : worldConnected);
    def.localAnchorB = ToB2(PhysicsWorld::WorldToBody(tb).Apply(worldAnchor));
    // Makes the angle at creation count as zero, so limits are measured from the pose at that
    // moment. With this body at 30 degrees and the other at 10 the reference is 20, and a later
    // turn to 45 reads as 25 - 10 = 15 beyond it.
    def.referenceAngle = (tb.rotation() - (ta != nullptr ? ta->rotation() : 0.0f)) * kDeg2Rad;
    def.collideConnected = enableCollision;
    def.enableLimit = useLimits;
    float lower = lowerAngle;
    float upper = upperAngle;
    // Box2D expects the lower limit not to be above the upper. Only the local copies are swapped,
    // so 90 and -30 become -30 to 90 while the fields keep their values.
    if (lower > upper) {
        log::Warning("hinge on '", who, "': lower angle ", lower, " is above upper angle ", upper,
                     "; swapped");
        std::swap(lower, upper);
    }
    def.lowerAngle = lower * kDeg2Rad;
    def.upperAngle = upper * kDeg2Rad;
    def.enableMotor = useMotor;
    def.motorSpeed = motorSpeed * kDeg2Rad;
    def.maxMotorTorque = maxMotorTorque;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    return static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
}

float HingeJoint2D::jointAngle() const {
    return m_joint != nullptr ? m_joint->GetJointAngle() * kRad2Deg : 0.0f;
}

// These are plain fields without a setter behind them: a value loaded here does not alter a joint
// that already exists.
void HingeJoint2D::Describe(Fields& f) {
    f("connectedBody", connectedBody);
    f("anchor", anchor);
    f("connectedAnchor", connectedAnchor);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor);
    f("enableCollision", enableCollision);
    f("useLimits", useLimits);
    f("lowerAngle", lowerAngle);
    f("upperAngle", upperAngle);
    f("useMotor", useMotor);
    f("motorSpeed", motorSpeed);
    f("maxMotorTorque", maxMotorTorque);
}

void HingeJoint2D::OnEnable() {
    if (m_physics == nullptr) {
        m_physics = &PhysicsWorld::Of(world());
    }
    m_physics->QueueJoint(*this);
}

void HingeJoint2D::OnDisable() {
    if (m_physics != nullptr) {
        m_physics->DestroyJoint(*this);
    }
}

// DestroyJoint may already have run from OnDisable, so it must accept a hinge that has no joint.
void HingeJoint2D::OnDestroy() {
    if (m_physics != nullptr) {
        m_physics->DestroyJoint(*this);
    }
}

} // namespace kast
