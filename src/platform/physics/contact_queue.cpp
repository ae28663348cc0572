/*
 * Records touch events first and hands them to components later, so receivers do not run inside
 * Box2D's contact callbacks, where the world is locked. Events come from those callbacks or from
 * QueueTrigger and QueueCollision, and wait in m_events until Deliver swaps them into
 * m_delivering. For contacts from the callbacks, FirstOrLast reduces colliders with several
 * fixtures to one enter and one exit per pair. Events hold raw collider pointers, so Forget has to
 * run before a collider's memory goes away.
 */
#include "platform/physics/contact_queue.h"

#include "platform/core/scene_object.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

#include <algorithm>

namespace kast {

namespace {

bool InDestroyedSubtree(const SceneObject& o) {
    // Starts at the object and climbs, because destroying a parent takes its children along even
    // when only the parent is marked.
    for (const Transform* t = &o.transform; t != nullptr; t = t->parent()) {
        if (t->gameObject().IsDestroyQueued()) {
            return true;
        }
    }
    return false;
}

bool Live(const Collider2D* c) {
    return c != nullptr && c->isActiveAndEnabled() && !InDestroyedSubtree(c->gameObject());
}

// Index loop: a receiver may add components to its object.
template <class Call> void SendTo(SceneObject& o, Call&& call) {
    const auto& components = o.components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* k = components[i].get();
        if (k->isActiveAndEnabled()) {
            call(*k);
        }
    }
}

} // namespace

void ContactQueue::BeginContact(b2Contact* contact) {
    Queue(contact, true);
}

void ContactQueue::EndContact(b2Contact* contact) {
    Queue(contact, false);
}

void ContactQueue::Queue(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = PhysicsWorld::ColliderOf(fa);
    Collider2D* b = PhysicsWorld::ColliderOf(fb);
    // The pair count must see both begins and ends, so it is updated before sensors and solid
    // contacts part ways.
    if (a == nullptr || b == nullptr || !FirstOrLast(*a, *b, begin)) {
        return;
    }
    Event& e = m_events.emplace_back();
    e.a = a;
    e.b = b;
    e.pointCount = 0;
    if (fa->IsSensor() || fb->IsSensor()) {
        e.kind = begin ? Kind::TriggerEnter : Kind::TriggerExit;
        return;
    }
    e.kind = begin ? Kind::CollisionEnter : Kind::CollisionExit;
    // Velocity is B relative to A, and Box2D's world normal points from A to B; delivery negates
    // the velocity for B's side and the normal for A's.
    e.relativeVelocity = FromB2(fb->GetBody()->GetLinearVelocity() - fa->GetBody()->GetLinearVelocity());
    if (begin) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.pointCount = std::min(contact->GetManifold()->pointCount, 2);
        e.normal = FromB2(wm.normal);
        for (int i = 0; i < e.pointCount; ++i) {
            e.points[i] = FromB2(wm.points[i]);
            e.separations[i] = wm.separations[i];
        }
    }
}

bool ContactQueue::FirstOrLast(const Collider2D& a, const Collider2D& b, bool begin) {
    if (a.m_fixtures.size() < 2 && b.m_fixtures.size() < 2) {
        return true; // one fixture each: one engine contact is the whole pair
    }
    // Sorting the ids makes both orders the same pair: ids 7 and 3, either way round, give (3 <<
    // 32) | 7.
    const uint64_t lo = std::min(a.m_id, b.m_id);
    const uint64_t hi = std::max(a.m_id, b.m_id);
    const uint64_t key = (lo << 32) | hi;
    if (begin) {
        // If two fixtures touch the same partner, the count goes 1, 2 and only the first begin is
        // reported; on the way out it goes 1, 0 and only the last end is.
        return ++m_touching[key] == 1;
    }
    auto it = m_touching.find(key);
    // An end with no recorded begin is passed on rather than swallowed.
    if (it == m_touching.end()) {
        return true;
    }
    if (--it->second > 0) {
        return false;
    }
    m_touching.erase(it);
    return true;
}

void ContactQueue::QueueTrigger(Collider2D& a, Collider2D& b, bool enter) {
    Event& e = m_events.emplace_back();
    e.a = &a;
    e.b = &b;
    e.kind = enter ? Kind::TriggerEnter : Kind::TriggerExit;
    e.pointCount = 0;
}

void ContactQueue::QueueCollision(Collider2D& a, Collider2D& b, bool begin, Vec2 normal, Vec2 point,
                                  float separation, Vec2 relativeVelocity) {
    Event& e = m_events.emplace_back();
    e.a = &a;
    e.b = &b;
    e.kind = begin ? Kind::CollisionEnter : Kind::CollisionExit;
    e.relativeVelocity = relativeVelocity;
    // The point is stored either way, but a count of 0 on exit keeps it out of what receivers get.
    e.pointCount = begin ? 1 : 0;
    e.normal = normal;
    e.points[0] = point;
    e.separations[0] = separation;
}

void ContactQueue::Forget(const Collider2D& collider) {
    std::erase_if(m_events, [&collider](const Event& e) { return e.a == &collider || e.b == &collider; });
    // Events being delivered are blanked instead of erased, because Deliver may be iterating this
    // vector and erasing would shift elements under its loop.
    for (Event& e : m_delivering) {
        if (e.a == &collider || e.b == &collider) {
            e.a = nullptr;
            e.b = nullptr;
        }
    }
}

void ContactQueue::Deliver() {
    if (m_events.empty()) {
        return;
    }
    // Receivers may end contacts (deactivating, destroying fixtures); those wait for the next batch.
    m_delivering.swap(m_events);
    for (const Event& e : m_delivering) {
        if (e.kind == Kind::TriggerEnter || e.kind == Kind::TriggerExit) {
            DeliverTrigger(e);
        } else {
            DeliverCollision(e);
        }
    }
    // Leaves an empty vector for the next swap, so old events are not delivered twice.
    m_delivering.clear();
}

SceneObject* ContactQueue::BodyObject(const Collider2D& c) {
    SceneObject* o = c.m_link != nullptr ? c.m_link->object : nullptr;
    // Null when the body sits on the collider's own object, whose components would otherwise be
    // called twice for one event.
    return o != &c.gameObject() ? o : nullptr;
}

RigidBody2D* ContactQueue::BodyOf(const Collider2D& c) {
    return c.m_link != nullptr ? c.m_link->rigidbody : nullptr;
}

void ContactQueue::DeliverTrigger(const Event& e) const {
    if (e.a == nullptr || e.b == nullptr) {
        return;
    }
    const bool enter = e.kind == Kind::TriggerEnter;
    auto side = [&e, enter](Collider2D& own, Collider2D& other) {
        // Tested again for each side, since the first side's receivers may have disabled a
        // collider or queued its object for destruction. A pair with a collider that is no longer
        // live gets no message, exits included.
        if (!Live(e.a) || !Live(e.b)) {
            return;
        }
        auto call = [enter, &other](Component& k) {
            if (enter) {
                k.OnTriggerEnter2D(other);
            } else {
                k.OnTriggerExit2D(other);
            }
        };
        SendTo(own.gameObject(), call);
        // When the body is on another object, such as a parent, its components hear of the touch
        // after the collider's own.
        if (SceneObject* body = BodyObject(own)) {
            SendTo(*body, call);
        }
    };
    side(*e.a, *e.b);
    side(*e.b, *e.a);
}

void ContactQueue::DeliverCollision(const Event& e) const {
    if (e.a == nullptr || e.b == nullptr) {
        return;
    }
    const bool enter = e.kind == Kind::CollisionEnter;
    auto side = [&e, enter](Collider2D& own, Collider2D& other, bool ownIsA) {
        if (!Live(e.a) || !Live(e.b)) {
            return;
        }
        Collision2D collision;
        collision.collider = &other;
        collision.otherCollider = &own;
        collision.gameObject = &other.gameObject();
        collision.rigidbody = BodyOf(other);
        collision.otherRigidbody = BodyOf(own);
        // If A moves at (1, 0) into a resting B on its right, the stored velocity is (-1, 0) and
        // the stored normal (1, 0). A then receives (-1, 0) for both, and B receives (1, 0) for
        // both.
        collision.relativeVelocity = ownIsA ? e.relativeVelocity : -e.relativeVelocity;
        collision.contactCount = e.pointCount;
        const Vec2 normal = ownIsA ? -e.normal : e.normal; // towards own
        for (int i = 0; i < e.pointCount; ++i) {
            collision.contacts[static_cast<size_t>(i)] = {e.points[i], normal, e.separations[i]};
        }
        auto call = [enter, &collision](Component& k) {
            if (enter) {
                k.OnCollisionEnter2D(collision);
            } else {
                k.OnCollisionExit2D(collision);
            }
        };
        SendTo(own.gameObject(), call);
        if (SceneObject* body = BodyObject(own)) {
            SendTo(*body, call);
        }
    };
    side(*e.a, *e.b, true);
    side(*e.b, *e.a, false);
}

} // namespace kast
