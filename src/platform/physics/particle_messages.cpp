/*
 * Turns the touches of a step into enter and exit messages on a ContactQueue, for particles
 * against one another and against other colliders. Both reports walk this step's pairs beside
 * those kept from the last call, each in key order, so one pass tells which began and which ended;
 * a pair that goes on queues nothing. The new list is then swapped in for the next call. Particle
 * pairs are kept as bare keys of two ids, world pairs with their collider pointers, so Forget has
 * to hear of a collider before it is destroyed.
 */
#include "platform/physics/particle_messages.h"

#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/contact_queue.h"
#include "platform/physics/particle_bodies.h"
#include "platform/physics/particle_world_contacts.h"

#include <algorithm>

namespace kast {

namespace {

// The exit of a pair that touched, when both colliders are still there to hear it.
void QueueExit(ContactQueue& contacts, Collider2D* a, Collider2D* b) {
    if (a == nullptr || b == nullptr) {
        return;
    }
    if (a->isTrigger() || b->isTrigger()) {
        contacts.QueueTrigger(*a, *b, false);
    } else {
        // An exit has no contact left to describe, so its geometry and velocity go out as zeros.
        contacts.QueueCollision(*a, *b, false, {}, {}, 0.0f, {});
    }
}

} // namespace

// Found by bisection, so m_known has to stay in id order. Null means an id that is not there or
// was forgotten, and QueueExit then stays silent.
Collider2D* ParticleMessages::KnownOf(uint32_t id) const {
    auto it = std::lower_bound(m_known.begin(), m_known.end(), id,
                               [](const Known& k, uint32_t v) { return k.id < v; });
    return it != m_known.end() && it->id == id ? it->collider : nullptr;
}

// Needs the pairs sorted by key. With 3 and 7 kept from before, and now 5 touching and 7 within a
// slop: 5 passes 3, which exits, and enters itself; 7 matches and stays. The kept list becomes 5,
// 7.
void ParticleMessages::ReportPairs(const ParticleBodies& particles,
                                   const std::vector<ParticleGrid::Pair>& pairs, bool renumbered,
                                   ContactQueue& contacts) {
    const std::vector<ParticleBodies::Circle>& circles = particles.circles;
    m_now.clear();
    size_t j = 0;
    for (const ParticleGrid::Pair& pair : pairs) {
        // A pair listed only for the skin is skipped without using up its old key, so if it
        // touched before, a later key or the closing loop sends its exit.
        if ((pair.marks & (ParticleGrid::kTouching | ParticleGrid::kMaybeTouching)) == 0) {
            continue;
        }
        const ParticleBodies::Circle& a = circles[static_cast<size_t>(pair.first)];
        const ParticleBodies::Circle& b = circles[static_cast<size_t>(pair.second)];
        const uint64_t key = pair.key;
        for (; j < m_touching.size() && m_touching[j] < key; ++j) {
            QueueExit(contacts, KnownOf(static_cast<uint32_t>(m_touching[j] >> 32)),
                      KnownOf(static_cast<uint32_t>(m_touching[j] & 0xffffffffu)));
        }
        if (j < m_touching.size() && m_touching[j] == key) {
            m_now.push_back(key); // touched and still does, or is within a slop
            ++j;
            continue;
        }
        // Being within a slop keeps a touch alive but cannot begin one.
        if ((pair.marks & ParticleGrid::kTouching) == 0) {
            continue;
        }
        m_now.push_back(key);
        if (a.sensor || b.sensor) {
            contacts.QueueTrigger(*a.collider, *b.collider, true);
            continue;
        }
        const b2Vec2 ca = particles.centre[static_cast<size_t>(pair.first)];
        b2Vec2 n = particles.centre[static_cast<size_t>(pair.second)] - ca;
        const float length = n.Normalize();
        // Centres that coincide give no direction, so up is taken.
        if (length < b2_epsilon) {
            n.Set(0.0f, 1.0f);
        }
        const float separation = length - a.radius - b.radius;
        // Halfway between the two surfaces: radii of 0.5 with centres 0.9 apart give a separation
        // of -0.1 and a point 0.45 from the first centre.
        const b2Vec2 point = ca + (a.radius + 0.5f * separation) * n;
        const b2Vec2 relative =
            particles.velocity[static_cast<size_t>(b.body)] - particles.velocity[static_cast<size_t>(a.body)];
        contacts.QueueCollision(*a.collider, *b.collider, true, FromB2(n), FromB2(point), separation,
                                FromB2(relative));
    }
    for (; j < m_touching.size(); ++j) {
        QueueExit(contacts, KnownOf(static_cast<uint32_t>(m_touching[j] >> 32)),
                  KnownOf(static_cast<uint32_t>(m_touching[j] & 0xffffffffu)));
    }
    m_touching.swap(m_now);
    // Refilled only after the exits above, which may name colliders that no longer have a circle
    // here.
    if (renumbered) {
        // Those that touch from now on are among these.
        m_known.clear();
        for (const ParticleBodies::Circle& c : circles) {
            m_known.push_back({c.id, c.collider});
        }
    }
}

void ParticleMessages::ReportWorld(const ParticleBodies& particles, const ParticleWorldContacts& world,
                                   ContactQueue& contacts) {
    using Touch = ParticleWorldContacts::Touch;
    const std::vector<Touch>& touches = world.touches();
    const std::vector<ParticleWorldContacts::Other>& others = world.others();
    m_worldNow.clear();
    size_t j = 0;
    // Touches come by key; a collider of several pieces touches a particle once, and counts as
    // touching if any of its pieces does.
    for (size_t i = 0; i < touches.size();) {
        const uint64_t key = touches[i].key;
        size_t lead = i;
        size_t end = i;
        // The lead becomes the first piece that really touches; it stays the first of the run if
        // all are only near.
        for (; end < touches.size() && touches[end].key == key; ++end) {
            if (touches[lead].maybe && !touches[end].maybe) {
                lead = end;
            }
        }
        i = end;
        const Touch& t = touches[lead];
        Collider2D* mine = particles.circles[static_cast<size_t>(t.circle)].collider;
        const ParticleWorldContacts::Other& other = others[static_cast<size_t>(t.other)];
        for (; j < m_worldTouching.size() && m_worldTouching[j].key < key; ++j) {
            QueueExit(contacts, m_worldTouching[j].particle, m_worldTouching[j].other);
        }
        if (j < m_worldTouching.size() && m_worldTouching[j].key == key) {
            m_worldNow.push_back({key, mine, other.collider});
            ++j;
            continue;
        }
        if (t.maybe) {
            continue;
        }
        m_worldNow.push_back({key, mine, other.collider});
        if (t.sensor) {
            contacts.QueueTrigger(*mine, *other.collider, true);
            continue;
        }
        const int p = particles.circles[static_cast<size_t>(t.circle)].body;
        // The other body's velocity is taken at the contact point, so its spin counts.
        const b2Vec2 relative =
            other.body->GetLinearVelocityFromWorldPoint(t.point) - particles.velocity[static_cast<size_t>(p)];
        contacts.QueueCollision(*mine, *other.collider, true, FromB2(t.normal), FromB2(t.point), t.separation,
                                FromB2(relative));
    }
    for (; j < m_worldTouching.size(); ++j) {
        QueueExit(contacts, m_worldTouching[j].particle, m_worldTouching[j].other);
    }
    m_worldTouching.swap(m_worldNow);
}

void ParticleMessages::Forget(const Collider2D& collider) {
    auto it = std::lower_bound(m_known.begin(), m_known.end(), collider.m_id,
                               [](const Known& k, uint32_t v) { return k.id < v; });
    if (it != m_known.end() && it->id == collider.m_id) {
        // The entry stays, emptied, since removing it would shift the rest of the sorted table.
        it->collider = nullptr;
    }
    // The key is left in place for the next walk; with its pointers null, the pair ends without a
    // message.
    for (WorldPair& p : m_worldTouching) {
        if (p.particle == &collider || p.other == &collider) {
            p.particle = nullptr;
            p.other = nullptr;
        }
    }
}

} // namespace kast
