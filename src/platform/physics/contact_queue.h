#pragma once

#include "platform/core/math.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kast {

class Collider2D;
class RigidBody2D;
class SceneObject;

// Holds the contact changes the physics engine reports during a step and hands them to the
// components afterwards, when game code may change the world again. Trigger changes go to
// OnTriggerEnter2D/Exit2D, solid ones to OnCollisionEnter2D/Exit2D, on every enabled component of
// both colliders' objects and of each collider's body object where that is another one. A pair of
// colliders is one contact however many of their fixtures touch. An event is dropped when either
// collider has since been disabled, deactivated or queued for destruction, and a receiver that an
// earlier message switched off gets no more.
class ContactQueue final : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // The engine's own trigger overlaps (triggers on bodies that are not dynamic).
    void QueueTrigger(Collider2D& a, Collider2D& b, bool enter);
    // A solid contact found outside the engine (particles against particles): one point, the
    // normal from a towards b.
    void QueueCollision(Collider2D& a, Collider2D& b, bool begin, Vec2 normal, Vec2 point, float separation,
                        Vec2 relativeVelocity);
    // Drops every event that names a collider about to be freed.
    void Forget(const Collider2D& collider);
    void Deliver();
    size_t size() const { return m_events.size(); }

private:
    enum class Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    struct Event {
        Collider2D* a;
        Collider2D* b;
        Kind kind;
        int pointCount;
        Vec2 normal; // from a towards b
        Vec2 points[2];
        float separations[2];
        Vec2 relativeVelocity; // b's velocity minus a's
    };
    void Queue(b2Contact* contact, bool begin);
    // A collider made of several fixtures (a split polygon, an edge line) touches another through
    // several engine contacts; only the first to begin and the last to end count.
    bool FirstOrLast(const Collider2D& a, const Collider2D& b, bool begin);
    // The object of the collider's body when that is not the collider's own object.
    static SceneObject* BodyObject(const Collider2D& c);
    static RigidBody2D* BodyOf(const Collider2D& c);
    void DeliverTrigger(const Event& e) const;
    void DeliverCollision(const Event& e) const;

    std::vector<Event> m_events;
    std::vector<Event> m_delivering;
    std::unordered_map<uint64_t, int> m_touching; // engine contacts per pair of compound colliders
};

} // namespace kast
