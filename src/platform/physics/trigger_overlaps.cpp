/*
 * Finds what followed triggers overlap and queues the changes since the previous update. Update
 * queries the world around each enabled trigger's fixtures, ReportFixture filters the candidates
 * into m_next, and a merge against m_pairs yields enters and exits. Pairs hold raw pointers that
 * the next Update dereferences, so a collider about to go away has to pass through Drop first.
 */
#include "platform/physics/trigger_overlaps.h"

#include "platform/physics/collider_2d.h"
#include "platform/physics/contact_queue.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

#include <algorithm>

namespace kast {

void TriggerOverlaps::Track(Collider2D& trigger) {
    if (trigger.m_overlapSlot >= 0) {
        return;
    }
    // The slot is the trigger's index in m_tracked, so Untrack needs no search; -1 means not
    // followed.
    trigger.m_overlapSlot = static_cast<int>(m_tracked.size());
    m_tracked.push_back(&trigger);
}

void TriggerOverlaps::Untrack(Collider2D& trigger) {
    if (trigger.m_overlapSlot < 0) {
        return;
    }
    const auto slot = static_cast<size_t>(trigger.m_overlapSlot);
    // The last entry fills the gap. When the trigger is itself the last one, this writes its own
    // slot again, so -1 must be stored after it.
    Collider2D* last = m_tracked.back();
    m_tracked[slot] = last;
    last->m_overlapSlot = static_cast<int>(slot);
    m_tracked.pop_back();
    trigger.m_overlapSlot = -1;
}

void TriggerOverlaps::Drop(Collider2D& collider, ContactQueue& queue) {
    Untrack(collider);
    std::erase_if(m_pairs, [&collider, &queue](const Pair& p) {
        if (p.a != &collider && p.b != &collider) {
            return false;
        }
        queue.QueueTrigger(*p.a, *p.b, false);
        return true;
    });
}

void TriggerOverlaps::Update(b2World& world, const LayerMatrix& layers, ContactQueue& queue) {
    // With no trigger left, remaining pairs still need one pass to queue their exits.
    if (m_tracked.empty() && m_pairs.empty()) {
        return;
    }
    m_next.clear();
    m_layers = &layers;
    for (Collider2D* t : m_tracked) {
        if (t->m_link == nullptr || !t->m_link->enabled) {
            continue;
        }
        m_trigger = t;
        for (b2Fixture* f : t->m_fixtures) {
            m_fixture = f;
            world.QueryAABB(this, f->GetAABB(0));
        }
    }
    m_trigger = nullptr;
    m_fixture = nullptr;
    // Several fixtures can report the same pair; sorting brings the copies together for unique and
    // gives the merge its order.
    std::sort(m_next.begin(), m_next.end());
    m_next.erase(std::unique(m_next.begin(), m_next.end()), m_next.end());

    // Both lists are sorted: what only the old one has ended, what only the new one has began.
    size_t i = 0;
    size_t j = 0;
    // With old pairs (1,4), (2,3) and new pairs (2,3), (2,5), this queues an exit for (1,4),
    // passes over (2,3) and queues an enter for (2,5).
    while (i < m_pairs.size() || j < m_next.size()) {
        if (j == m_next.size() || (i < m_pairs.size() && m_pairs[i] < m_next[j])) {
            queue.QueueTrigger(*m_pairs[i].a, *m_pairs[i].b, false);
            ++i;
        } else if (i == m_pairs.size() || m_next[j] < m_pairs[i]) {
            queue.QueueTrigger(*m_next[j].a, *m_next[j].b, true);
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    m_pairs.swap(m_next);
}

// Returning true keeps the query going, so rejected candidates return it too.
bool TriggerOverlaps::ReportFixture(b2Fixture* fixture) {
    Collider2D* other = PhysicsWorld::ColliderOf(fixture);
    Collider2D* trigger = m_trigger;
    if (other == nullptr || other == trigger || other->m_link == nullptr ||
        other->m_link == trigger->m_link) {
        return true;
    }
    const b2Body* own = m_fixture->GetBody();
    const b2Body* body = fixture->GetBody();
    if (body->GetType() == b2_dynamicBody ||
        (own->GetType() == b2_staticBody && body->GetType() == b2_staticBody)) {
        return true; // the engine's contacts handle dynamic bodies; two static ones never meet
    }
    if (!m_layers->Collide(trigger->m_layer, other->m_layer)) {
        return true;
    }
    if (other->m_overlapSlot >= 0 && other->m_id < trigger->m_id) {
        return true; // another followed trigger: its own query reports the pair
    }
    if (!b2TestOverlap(m_fixture->GetShape(), 0, fixture->GetShape(), 0, own->GetTransform(),
                       body->GetTransform())) {
        return true;
    }
    // Lower id first, so ids 7 and 3 give (3,7) whichever side found the overlap.
    m_next.push_back(trigger->m_id < other->m_id ? Pair{trigger->m_id, other->m_id, trigger, other}
                                                 : Pair{other->m_id, trigger->m_id, other, trigger});
    return true;
}

} // namespace kast
