/*
 * Holds the settings of a body and passes changes on to the physics record in m_link, which exists
 * from the first OnEnable() on. Settings are stored here in any case, while velocities are stored
 * here only until the record exists and are then read from and written to the physics. While the
 * particle solver holds the body, its motion is in the solver's lists, so spin, forces and
 * impulses ask Particle() first and use the b2Body only when that returns null. Disabling switches
 * the body off but keeps the record; OnDestroy() hands it back.
 */
#include "platform/physics/rigid_body_2d.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/live_field.h"
#include "platform/physics/particle_bodies.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

#include <box2d/box2d.h>
#include <cmath>

namespace kast {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

void RigidBody2D::SetBodyType(BodyType type) {
    // An enum can be cast from any int; only 0 to 2 have a type and an entry in kBodyTypeNames.
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 2) {
        log::Warning("body on '", name(), "': unknown body type ", static_cast<int>(type), "; kept");
        return;
    }
    // Stored before the call below, which is given the record but not the new type.
    m_bodyType = type;
    if (m_link != nullptr) {
        m_physics->BodyTypeChanged(*m_link);
    }
}

// Null without a body and for a body that is not held. Ask again for each operation instead of
// keeping the pointer, since a body can enter or leave the solver when its settings change.
ParticleBodies* RigidBody2D::Particle() const {
    return m_link != nullptr && m_link->held ? &m_physics->m_particles.bodies() : nullptr;
}

Vec2 RigidBody2D::velocity() const {
    if (m_link == nullptr) {
        return m_velocity;
    }
    const b2Vec2 v = m_physics->VelocityOf(*m_link);
    return {v.x, v.y};
}

void RigidBody2D::SetVelocity(Vec2 velocity) {
    if (!Finite(velocity)) {
        log::Warning("body on '", name(), "': velocity is not a number; kept");
        return;
    }
    // Frozen axes are cleared on the way in, so that no speed is stored along them: under
    // FreezePositionX, (3, 4) becomes (0, 4).
    if ((m_constraints & FreezePositionX) != 0) {
        velocity.x = 0.0f;
    }
    if ((m_constraints & FreezePositionY) != 0) {
        velocity.y = 0.0f;
    }
    if (m_link != nullptr) {
        m_physics->SetVelocityOf(*m_link, ToB2(velocity));
    } else {
        m_velocity = velocity;
    }
}

float RigidBody2D::angularVelocity() const {
    if (m_link == nullptr) {
        return m_angularVelocity;
    }
    const ParticleBodies* p = Particle();
    // The solver and Box2D both count in radians per second; the conversion to degrees happens
    // only at this class's surface.
    return (p != nullptr ? p->Spin(*m_link) : m_link->body->GetAngularVelocity()) * kRad2Deg;
}

void RigidBody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) {
        log::Warning("body on '", name(), "': angular velocity is not a number; kept");
        return;
    }
    if ((m_constraints & FreezeRotation) != 0) {
        degreesPerSecond = 0.0f;
    }
    if (ParticleBodies* p = Particle()) {
        p->SetSpin(*m_link, degreesPerSecond * kDeg2Rad);
    } else if (m_link != nullptr) {
        m_link->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
    } else {
        m_angularVelocity = degreesPerSecond;
    }
}

void RigidBody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        log::Warning("body on '", name(), "': gravity scale is not a number; kept ", m_gravityScale);
        return;
    }
    m_gravityScale = scale;
    // The b2Body gets the value even while the solver holds the particle; SettingsChanged() then
    // tells the solver. Waking matters because Box2D does not apply gravity to a sleeping body,
    // which would otherwise stay where it is under the new scale.
    if (m_link != nullptr) {
        m_link->body->SetGravityScale(scale);
        m_link->body->SetAwake(true);
        SettingsChanged();
    }
}

void RigidBody2D::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0.0f) {
        log::Warning("body on '", name(), "': mass ", mass, " must be above 0; kept ", m_mass);
        return;
    }
    m_mass = mass;
    if (m_link != nullptr) {
        m_physics->ApplyMass(*m_link);
    }
}

void RigidBody2D::SetLinearDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        log::Warning("body on '", name(), "': drag ", drag, " must be 0 or more; kept ", m_linearDrag);
        return;
    }
    m_linearDrag = drag;
    if (m_link != nullptr) {
        m_link->body->SetLinearDamping(drag);
        SettingsChanged();
    }
}

void RigidBody2D::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        log::Warning("body on '", name(), "': angular drag ", drag, " must be 0 or more; kept ",
                     m_angularDrag);
        return;
    }
    m_angularDrag = drag;
    if (m_link != nullptr) {
        m_link->body->SetAngularDamping(drag);
        SettingsChanged();
    }
}

void RigidBody2D::SetConstraints(int flags) {
    // Bits outside the three axes are dropped: 9 & 7 leaves 1, which is FreezePositionX.
    m_constraints = flags & FreezeAll;
    if (m_link != nullptr) {
        m_physics->SetConstraints(*m_link, m_constraints);
    }
}

void RigidBody2D::SetSharedMaterial(const PhysicsMaterial2D& material) {
    m_material = material.Checked(name());
    if (m_link != nullptr) {
        m_physics->MaterialChanged(*m_link);
    }
}

void RigidBody2D::SetSimulated(bool simulated) {
    m_simulated = simulated;
    if (m_link != nullptr) {
        // Both conditions are needed: simulating a body whose component is disabled must not
        // switch it on. The flag is stored, and OnEnable() applies it later.
        m_physics->SetBodyEnabled(*m_link, simulated && isActiveAndEnabled());
    }
}

void RigidBody2D::SetParticle(bool particle) {
    if (m_particle == particle) {
        return;
    }
    m_particle = particle;
    if (m_link != nullptr) {
        m_physics->ParticleChanged(*m_link);
    }
}

Vec2 RigidBody2D::position() const {
    if (m_link == nullptr) {
        return transform().position();
    }
    const b2Vec2 p = m_physics->PoseOf(*m_link).p;
    return {p.x, p.y};
}

float RigidBody2D::rotation() const {
    // With a body, the angle is recovered from a sine and cosine, so it comes back within -180 to
    // 180 degrees: a body turned to 270 reads as -90.
    return m_link != nullptr ? m_physics->PoseOf(*m_link).q.GetAngle() * kRad2Deg : transform().rotation();
}

// Needs a body: m_link is used unchecked, so callers test it first.
void RigidBody2D::SettingsChanged() {
    if (m_link->held) {
        m_physics->m_particles.SettingsChanged(*m_link);
    }
}

// Unlike a velocity, a force given before the body exists is not kept for later. It is dropped
// without a warning, as is one that is not finite; the other force and impulse calls do the same.
void RigidBody2D::AddForce(Vec2 force) {
    if (m_link != nullptr && Finite(force)) {
        if (ParticleBodies* p = Particle()) {
            // The solver's call takes a point of attack, so the body's own centre is passed to
            // push it without turning it.
            p->ApplyForce(*m_link, ToB2(force), p->Centre(*m_link));
        } else {
            // The `true` wakes a sleeping body; without it Box2D would ignore the force.
            m_link->body->ApplyForceToCenter(ToB2(force), true);
        }
    }
}

void RigidBody2D::AddImpulse(Vec2 impulse) {
    if (m_link != nullptr && Finite(impulse)) {
        if (ParticleBodies* p = Particle()) {
            p->ApplyImpulse(*m_link, ToB2(impulse), p->Centre(*m_link));
        } else {
            m_link->body->ApplyLinearImpulseToCenter(ToB2(impulse), true);
        }
    }
}

void RigidBody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint) {
    if (m_link != nullptr && Finite(force) && Finite(worldPoint)) {
        if (ParticleBodies* p = Particle()) {
            p->ApplyForce(*m_link, ToB2(force), ToB2(worldPoint));
        } else {
            // A force off the centre of mass also turns the body: (0, 2) applied 3 units to its
            // right adds a torque of 3 * 2 = 6.
            m_link->body->ApplyForce(ToB2(force), ToB2(worldPoint), true);
        }
    }
}

void RigidBody2D::AddImpulseAtPosition(Vec2 impulse, Vec2 worldPoint) {
    if (m_link != nullptr && Finite(impulse) && Finite(worldPoint)) {
        if (ParticleBodies* p = Particle()) {
            p->ApplyImpulse(*m_link, ToB2(impulse), ToB2(worldPoint));
        } else {
            m_link->body->ApplyLinearImpulse(ToB2(impulse), ToB2(worldPoint), true);
        }
    }
}

void RigidBody2D::AddTorque(float torque) {
    if (m_link != nullptr && std::isfinite(torque)) {
        if (ParticleBodies* p = Particle()) {
            p->ApplyTorque(*m_link, torque);
        } else {
            m_link->body->ApplyTorque(torque, true);
        }
    }
}

void RigidBody2D::MovePosition(Vec2 position) {
    if (!Finite(position)) {
        log::Warning("body on '", name(), "': move target is not a number; ignored");
        return;
    }
    // Without a body there is no step to move it, so the transform jumps to the target at once.
    if (m_link == nullptr) {
        transform().SetPosition(position);
        return;
    }
    // A later call before the step replaces the target, while `moving` keeps the record from
    // entering m_movers twice.
    m_link->moveTarget = position;
    if (!m_link->moving) {
        m_link->moving = true;
        m_physics->m_movers.push_back(m_link);
    }
}

bool RigidBody2D::IsAwake() const {
    return m_link != nullptr && (m_link->held || m_link->body->IsAwake()); // particles never sleep
}

void RigidBody2D::WakeUp() {
    if (m_link != nullptr) {
        m_link->body->SetAwake(true);
    }
}

// Each field is passed its setter, so values written through it meet the same checks and reach a
// live body like calls from game code.
void RigidBody2D::Describe(Fields& f) {
    DescribeLive(
        f, "bodyType", m_bodyType, [this](BodyType t) { SetBodyType(t); }, kBodyTypeNames);
    DescribeLive(f, "simulated", m_simulated, [this](bool v) { SetSimulated(v); });
    DescribeLive(f, "particle", m_particle, [this](bool v) { SetParticle(v); });
    DescribeLive(f, "mass", m_mass, [this](float v) { SetMass(v); });
    DescribeLive(f, "linearDrag", m_linearDrag, [this](float v) { SetLinearDrag(v); });
    DescribeLive(f, "angularDrag", m_angularDrag, [this](float v) { SetAngularDrag(v); });
    DescribeLive(f, "gravityScale", m_gravityScale, [this](float v) { SetGravityScale(v); });
    // Shows one constraint bit as a bool and changes it without touching the others: with
    // constraints 5, switching off freezePositionX leaves 4. The inner lambda copies `bit`, so it
    // does not depend on this call's parameter.
    auto flag = [this, &f](const char* key, int bit) {
        DescribeLive(f, key, (m_constraints & bit) != 0, [this, bit](bool on) {
            SetConstraints(on ? (m_constraints | bit) : (m_constraints & ~bit));
        });
    };
    flag("freezePositionX", FreezePositionX);
    flag("freezePositionY", FreezePositionY);
    flag("freezeRotation", FreezeRotation);
    DescribeLive(f, "sharedMaterial", m_material,
                 [this](const PhysicsMaterial2D& m) { SetSharedMaterial(m); });
}

void RigidBody2D::OnEnable() {
    if (m_physics == nullptr) {
        m_physics = &PhysicsWorld::Of(world());
    }
    // Only the first enabling makes a body; later ones switch the existing one on again, unless it
    // is set not to be simulated.
    if (m_link == nullptr) {
        m_link = m_physics->CreateBody(*this);
    } else {
        m_physics->SetBodyEnabled(*m_link, m_simulated);
    }
}

void RigidBody2D::OnDisable() {
    if (m_link != nullptr) {
        m_physics->SetBodyEnabled(*m_link, false);
    }
}

void RigidBody2D::OnDestroy() {
    // The component itself is passed, not the record, and a component that was never enabled has
    // nothing to give back.
    if (m_link != nullptr) {
        m_physics->DestroyBody(*this);
    }
}

} // namespace kast
