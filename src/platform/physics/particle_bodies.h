#pragma once

#include "platform/core/transform.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <vector>

namespace kast {

class Collider2D;
struct PhysicsBody;

// The particles the particle solver moves, laid out side by side so that a step reads them straight
// through. While a particle is held here its pose and velocity live here alone: its b2Body sits on
// the physics world's shelf (a b2World of its own that never steps, so that Box2D's lists know
// nothing of the particles) and keeps only its fixtures and mass; it gets the pose and velocity
// back when the particle leaves (deactivated, no longer dynamic, no longer a particle).
//
// Particles keep the order they came in; those that leave are swept out at the start of the next
// step. Their circles are listed apart, in collider id order, the order contact keys sort in, and
// are read again from the fixtures only for the particles whose colliders changed. Only circles
// count; a particle's other shapes meet nothing.
class ParticleBodies {
public:
    // One circle collider (solid or trigger) of a particle.
    struct Circle {
        b2Vec2 local; // centre in the body's frame
        float radius;
        float friction;
        float rootFriction; // friction mixes as the product of the two roots
        int body;           // its particle
        int layer;
        uint32_t id; // its collider's
        bool sensor;
        Collider2D* collider;
    };
    // What a particle's motion is made of; changes only when game code changes the body.
    struct Mass {
        float invMass;
        float invInertia; // 0: it does not turn
        b2Vec2 localCentre;
        float gravityScale;
        float linearDamping;
        float angularDamping;
        b2Vec2 force; // newtons, for the next step
        float torque;
    };
    // What ties a particle to its object.
    struct Link {
        PhysicsBody* record; // null once it has left
        Transform* transform;
        uint32_t syncedChange; // the transform's change count the pose last agreed with
        b2Vec2 written;        // pose last written to the transform
        float writtenAngle;
        b2Vec2 frozenPosition; // held on the frozen axes
        bool freezeX;
        bool freezeY;
    };

    int count() const { return static_cast<int>(position.size()); }
    // Particles whose colliders came, went or changed since the last step are read again by
    // Update(), which also sweeps out those that left.
    void Add(PhysicsBody& pb);
    void Remove(PhysicsBody& pb);
    void ShapesChanged(PhysicsBody& pb);
    // Mass, drag, gravity scale or constraints changed on the b2Body: read them again now.
    void SettingsChanged(PhysicsBody& pb);
    // A collider of a held particle changed layer or surface.
    void ColliderChanged(const Collider2D& c);
    // What Update() renumbered: the circles (one changed, came or went), or the particles as
    // well (some left).
    enum class Renumbered { kNothing, kCircles, kParticles };
    Renumbered Update();

    // The velocity each particle has before contacts (gravity, forces and drag, as Box2D's own
    // integration gives it), and how far that takes it this step.
    void Integrate(b2Vec2 gravity, float dt);
    // The circles' places, from the particles' poses.
    void Place();

    // Pose and velocity of a held particle, for the body's own questions and changes.
    b2Transform Pose(const PhysicsBody& pb) const;
    b2Vec2 Centre(const PhysicsBody& pb) const; // of mass, in the world
    void SetPose(PhysicsBody& pb, b2Vec2 p, float angle);
    b2Vec2 Velocity(const PhysicsBody& pb) const { return velocity[Slot(pb)]; }
    void SetVelocity(PhysicsBody& pb, b2Vec2 v) { velocity[Slot(pb)] = v; }
    float Spin(const PhysicsBody& pb) const { return spin[Slot(pb)]; }
    void SetSpin(PhysicsBody& pb, float w);
    void ApplyForce(PhysicsBody& pb, b2Vec2 force, b2Vec2 point);
    void ApplyImpulse(PhysicsBody& pb, b2Vec2 impulse, b2Vec2 point);
    void ApplyTorque(PhysicsBody& pb, float torque);
    // Moved by game code since the pose was last written: f(PhysicsBody&).
    template <class F> void ForEachMoved(F&& f) {
        const size_t n = link.size();
        for (size_t p = 0; p < n; ++p) {
            if (p + kAhead < n && link[p + kAhead].record != nullptr) {
                link[p + kAhead].transform->PrefetchChangeCount();
            }
            Link& l = link[p];
            if (l.record != nullptr && TransformChange(l) != l.syncedChange) {
                f(*l.record);
            }
        }
    }
    // Writes each particle's pose to its transform, holding the frozen axes.
    void WriteBack();

    // Per particle.
    std::vector<b2Vec2> position; // of the body's origin
    std::vector<float> angle;     // radians
    std::vector<b2Vec2> velocity;
    std::vector<float> spin; // radians per second
    std::vector<Mass> mass;
    std::vector<Link> link;
    std::vector<float> bound;        // farthest any of its circles reaches from its origin
    std::vector<float> travel;       // how far its velocity takes it this step
    std::vector<int> circleStart{0}; // its circles: circleList[circleStart[p]] .. before circleStart[p + 1]
    std::vector<int> circleList;
    // Per circle, in collider id order.
    std::vector<Circle> circles;
    std::vector<b2Vec2> centre; // in the world, now
    float maxBound = 0.0f;

private:
    // The transforms lie wherever their objects do: a pass over them asks for those some
    // particles ahead while it works on this one, as far ahead as a miss takes. The transform of
    // one that left may be gone already, so only those still held are asked for.
    static constexpr size_t kAhead = 16;
    size_t Slot(const PhysicsBody& pb) const;
    static uint32_t TransformChange(const Link& l) { return l.transform->changeCount(); }
    void ReadSettings(size_t p, const PhysicsBody& pb);
    void ReadCircles(size_t p, const PhysicsBody& pb, std::vector<Circle>& out) const;
    void Sweep();
    void ListCircles();

    std::vector<uint8_t> m_reread; // per particle: its circles must be read from its fixtures
    std::vector<int> m_renumber;   // per particle before a sweep: its number after, or -1
    std::vector<Circle> m_scratch;
    std::vector<Circle> m_late; // circles read again while listing
    std::vector<int> m_fill;
    bool m_swept = false;       // some particle left
    bool m_relist = false;      // some particle's circles must be listed again
};

} // namespace kast
