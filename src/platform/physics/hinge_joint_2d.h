#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class b2Body;
class b2RevoluteJoint;
class b2World;

namespace kast {

class PhysicsWorld;
class RigidBody2D;

// Pins this object's body to another body (or to a fixed point in the world) so that it can
// only turn about the anchor: rope segments, swinging weights. Needs a RigidBody2D on the same
// object. The joint is made when the component is enabled (at the next step or query) from the
// fields below as they are then, and removed when it is disabled or either body goes away.
class HingeJoint2D : public Component {
public:
    Ref<RigidBody2D> connectedBody; // none: hinged to a fixed point in the world
    Vec2 anchor;                    // on this object, in its local space
    Vec2 connectedAnchor;           // on the connected body's object, local; world point without one
    bool autoConfigureConnectedAnchor = true; // connectedAnchor is set to where anchor is at creation
    bool enableCollision = false;             // whether the two bodies still collide with each other
    bool useLimits = false;
    float lowerAngle = 0.0f; // degrees, this body's turn relative to the connected one
    float upperAngle = 359.0f;
    bool useMotor = false;
    float motorSpeed = 0.0f; // degrees per second
    float maxMotorTorque = 10000.0f;

    bool hasJoint() const { return m_joint != nullptr; }
    // This body's turn relative to the connected one since the joint was made, in degrees.
    float jointAngle() const;

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    // Makes the joint from the fields; `ground` stands for the world when nothing is connected.
    b2RevoluteJoint* Build(b2World& world, b2Body& ground);

    PhysicsWorld* m_physics = nullptr;
    b2RevoluteJoint* m_joint = nullptr;
    bool m_queued = false;
};

} // namespace kast
