#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_material_2d.h"

#include <array>

namespace kast {

class ParticleBodies;
class PhysicsWorld;
struct PhysicsBody;

// Makes an object move under physics (Dynamic), along a set velocity (Kinematic) or not at all
// (Static). Its colliders, and those of children without a body of their own, move with it.
// The body is made when the component is first enabled and follows the object's activity; game
// code that moves the transform (or an ancestor) teleports it at the next step, keeping its
// velocity. Values set before the body exists are kept and given to it.
class RigidBody2D : public Component {
public:
    enum class BodyType { Dynamic, Kinematic, Static };
    static constexpr std::array<const char*, 3> kBodyTypeNames{"Dynamic", "Kinematic", "Static"};
    // Bit flags for constraints(); a frozen axis is held after each step.
    enum Constraints : int {
        None = 0,
        FreezePositionX = 1,
        FreezePositionY = 2,
        FreezePosition = 3,
        FreezeRotation = 4,
        FreezeAll = 7,
    };

    BodyType bodyType() const { return m_bodyType; }
    void SetBodyType(BodyType type);
    bool isKinematic() const { return m_bodyType == BodyType::Kinematic; }

    Vec2 velocity() const; // world units per second
    void SetVelocity(Vec2 velocity);
    float angularVelocity() const; // degrees per second, counter-clockwise
    void SetAngularVelocity(float degreesPerSecond);
    float gravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale);
    float mass() const { return m_mass; } // > 0; spread over the colliders by their area
    void SetMass(float mass);
    float linearDrag() const { return m_linearDrag; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    int constraints() const { return m_constraints; }
    void SetConstraints(int flags);
    // The material of colliders on this body that have none of their own.
    const PhysicsMaterial2D& sharedMaterial() const { return m_material; }
    void SetSharedMaterial(const PhysicsMaterial2D& material);
    // A body that is not simulated takes no part in physics, contacts or queries.
    bool simulated() const { return m_simulated; }
    void SetSimulated(bool simulated);
    // A particle of level matter: a small circle that meets other particles through the engine's
    // particle solver, which keeps piles of hundreds of them cheap. It never sleeps.
    bool particle() const { return m_particle; }
    void SetParticle(bool particle);

    // The body's pose as of the last step (the transform's before the body exists).
    Vec2 position() const;
    float rotation() const; // degrees

    void AddForce(Vec2 force);     // newtons, for the next step
    void AddImpulse(Vec2 impulse); // changes the velocity at once
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint);
    void AddImpulseAtPosition(Vec2 impulse, Vec2 worldPoint);
    void AddTorque(float torque);
    // Reaches `position` at the end of the next step by moving there, pushing what is in the way;
    // the velocity is what it was before afterwards.
    void MovePosition(Vec2 position);
    bool IsAwake() const;
    void WakeUp();

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class HingeJoint2D;

    // The particle solver's lists, while they hold this body.
    ParticleBodies* Particle() const;
    // Tells the particle solver that the body's mass, drag or gravity changed.
    void SettingsChanged();

    BodyType m_bodyType = BodyType::Dynamic;
    float m_mass = 1.0f;
    float m_gravityScale = 1.0f;
    float m_linearDrag = 0.0f;
    float m_angularDrag = 0.05f;
    int m_constraints = None;
    bool m_simulated = true;
    bool m_particle = false;
    PhysicsMaterial2D m_material;
    Vec2 m_velocity; // held until the body exists
    float m_angularVelocity = 0.0f;

    PhysicsWorld* m_physics = nullptr;
    PhysicsBody* m_link = nullptr;
};

} // namespace kast
