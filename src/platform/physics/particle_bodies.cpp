/*
 * Holds the particles' poses, velocities and masses in parallel arrays indexed by particleSlot,
 * with their circles in a separate list sorted by collider id. Add appends at once, but Remove
 * only empties the link's record, so the other slots stay valid until Update sweeps. Update also
 * rebuilds the circle list and must run before Place, which relies on its numbering. Integrate
 * changes velocities, and WriteBack carries the resulting poses to the transforms.
 */
#include "platform/physics/particle_bodies.h"

#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {

// Keeps the items whose `keep` is set, in order.
template <class T> void KeepOnly(std::vector<T>& items, const std::vector<uint8_t>& keep) {
    // Packs in place: out never passes i, so no item is overwritten before it is read. Items a, b,
    // c with keep 1, 0, 1 become a, c.
    size_t out = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (keep[i] != 0) {
            items[out++] = items[i];
        }
    }
    items.resize(out);
}

} // namespace

// The body must be held here: particleSlot is -1 after Remove, which would turn into a huge index.
size_t ParticleBodies::Slot(const PhysicsBody& pb) const {
    return static_cast<size_t>(pb.particleSlot);
}

void ParticleBodies::Add(PhysicsBody& pb) {
    const b2Body* body = pb.body;
    // Taken before the pushes, because count() is the size of position.
    pb.particleSlot = count();
    position.push_back(body->GetPosition());
    angle.push_back(body->GetAngle());
    velocity.push_back(body->GetLinearVelocity());
    spin.push_back(body->GetAngularVelocity());
    mass.emplace_back();
    link.push_back({&pb, pb.transform, pb.syncedChange, ToB2(pb.lastPosition), pb.lastDegrees * kDeg2Rad,
                    ToB2(pb.frozenPosition), pb.freezeX, pb.freezeY});
    bound.push_back(0.0f);
    travel.push_back(0.0f);
    // Repeating the end gives the newcomer an empty range: {0, 2, 3} becomes {0, 2, 3, 3}.
    // ColliderChanged can therefore walk it before the circles are listed.
    circleStart.push_back(circleStart.back()); // none listed yet
    m_reread.push_back(1);
    m_relist = true;
    ReadSettings(Slot(pb), pb);
}

// Hands pose, velocity and the transform bookkeeping back to the body, so it carries on from where
// the particle was. The slot stays occupied, with a null record as its mark, until Sweep.
void ParticleBodies::Remove(PhysicsBody& pb) {
    const size_t p = Slot(pb);
    b2Body* body = pb.body;
    body->SetTransform(position[p], angle[p]);
    body->SetLinearVelocity(velocity[p]);
    body->SetAngularVelocity(spin[p]);
    const Link& l = link[p];
    pb.syncedChange = l.syncedChange;
    pb.lastPosition = FromB2(l.written);
    pb.lastDegrees = l.writtenAngle * kRad2Deg;
    pb.frozenPosition = FromB2(l.frozenPosition);
    link[p].record = nullptr;
    pb.particleSlot = -1;
    m_swept = true;
}

void ParticleBodies::ShapesChanged(PhysicsBody& pb) {
    m_reread[Slot(pb)] = 1;
    m_relist = true;
}

void ParticleBodies::SettingsChanged(PhysicsBody& pb) {
    ReadSettings(Slot(pb), pb);
}

void ParticleBodies::ReadSettings(size_t p, const PhysicsBody& pb) {
    const b2Body* body = pb.body;
    Mass& m = mass[p];
    const float total = body->GetMass();
    const b2Vec2 lc = body->GetLocalCenter();
    // Box2D gives inertia about the body's origin, but spin here is about the centre of mass, so
    // the offset's share is taken off. Mass 2 with its centre 3 from the origin and inertia 20
    // leaves 20 - 18 = 2, an inverse of 0.5.
    const float inertia = body->GetInertia() - total * b2Dot(lc, lc);
    m.invMass = total > 0.0f ? 1.0f / total : 0.0f;
    m.invInertia = !body->IsFixedRotation() && inertia > 0.0f ? 1.0f / inertia : 0.0f;
    m.localCentre = lc;
    m.gravityScale = body->GetGravityScale();
    m.linearDamping = body->GetLinearDamping();
    m.angularDamping = body->GetAngularDamping();
    m.force.SetZero();
    m.torque = 0.0f;
    Link& l = link[p];
    l.freezeX = pb.freezeX;
    l.freezeY = pb.freezeY;
    l.frozenPosition = ToB2(pb.frozenPosition);
}

// Layer and friction affect neither the id order nor the reach, so the listed circles are patched
// without a relist. The collider must be linked to a held particle. One whose circles are not
// listed yet matches nothing here, and ReadCircles picks up its values later.
void ParticleBodies::ColliderChanged(const Collider2D& c) {
    const size_t p = Slot(*c.m_link);
    const float friction = c.m_fixtures.empty() ? 0.0f : c.m_fixtures.front()->GetFriction();
    for (int k = circleStart[p]; k < circleStart[p + 1]; ++k) {
        Circle& circle = circles[static_cast<size_t>(circleList[static_cast<size_t>(k)])];
        if (circle.collider == &c) {
            circle.layer = c.m_layer;
            circle.friction = friction;
            circle.rootFriction = std::sqrt(std::max(friction, 0.0f));
        }
    }
}

// Appends in fixture list order, which is not id order; ListCircles sorts the result.
void ParticleBodies::ReadCircles(size_t p, const PhysicsBody& pb, std::vector<Circle>& out) const {
    for (b2Fixture* f = pb.body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        Collider2D* c = PhysicsWorld::ColliderOf(f);
        if (f->GetType() != b2Shape::e_circle || c == nullptr) {
            continue;
        }
        const auto& shape = *static_cast<const b2CircleShape*>(f->GetShape());
        const float friction = f->GetFriction();
        out.push_back({shape.m_p, shape.m_radius, friction, std::sqrt(std::max(friction, 0.0f)),
                       static_cast<int>(p), c->m_layer, c->m_id, f->IsSensor(), c});
    }
}

ParticleBodies::Renumbered ParticleBodies::Update() {
    // Decided before the work, since Sweep and ListCircles clear these flags. Sweep goes first
    // because it sets m_relist and supplies the new numbers that ListCircles needs.
    const Renumbered changed = m_swept    ? Renumbered::kParticles
                               : m_relist ? Renumbered::kCircles
                                          : Renumbered::kNothing;
    if (m_swept) {
        Sweep();
    }
    if (m_relist) {
        ListCircles();
    }
    return changed;
}

void ParticleBodies::Sweep() {
    m_swept = false;
    std::vector<uint8_t> keep(link.size());
    // Each particle's new number, for the circles to be listed under.
    m_renumber.assign(link.size(), -1);
    int kept = 0;
    for (size_t p = 0; p < link.size(); ++p) {
        keep[p] = link[p].record != nullptr ? 1 : 0;
        if (keep[p] != 0) {
            // With particle 1 of four gone the new numbers are 0, -1, 1, 2.
            m_renumber[p] = kept++;
        }
    }
    KeepOnly(position, keep);
    KeepOnly(angle, keep);
    KeepOnly(velocity, keep);
    KeepOnly(spin, keep);
    KeepOnly(mass, keep);
    KeepOnly(link, keep);
    KeepOnly(bound, keep);
    KeepOnly(travel, keep);
    KeepOnly(m_reread, keep);
    // Only held particles remain in link by now, so record is never null here. Until this loop has
    // run, their slots still name the old places.
    for (size_t p = 0; p < link.size(); ++p) {
        link[p].record->particleSlot = static_cast<int>(p);
    }
    m_relist = true; // the circles name their particles by number
}

void ParticleBodies::ListCircles() {
    m_relist = false;
    // The circles of the particles not read again are still in id order: they keep it, under
    // their particles' new numbers, and the few read again (a stone's skin gone, a collider added)
    // are sorted and merged in.
    size_t out = 0;
    for (const Circle& old : circles) {
        // An empty m_renumber means nobody left since the last listing, so the old numbers still
        // hold.
        const int p = m_renumber.empty() ? old.body : m_renumber[static_cast<size_t>(old.body)];
        if (p < 0 || m_reread[static_cast<size_t>(p)] != 0) {
            continue;
        }
        Circle& c = circles[out++];
        c = old;
        c.body = p;
    }
    circles.resize(out);
    // Must be emptied once used, or the next listing without a sweep would renumber the circles a
    // second time.
    m_renumber.clear();
    m_late.clear();
    for (size_t p = 0; p < link.size(); ++p) {
        if (m_reread[p] != 0) {
            m_reread[p] = 0;
            ReadCircles(p, *link[p].record, m_late);
        }
    }
    if (!m_late.empty()) {
        auto byId = [](const Circle& a, const Circle& b) { return a.id < b.id; };
        std::sort(m_late.begin(), m_late.end(), byId);
        // std::merge needs two sorted inputs and an output that overlaps neither, hence the
        // scratch buffer, which is then swapped in.
        m_scratch.resize(circles.size() + m_late.size());
        std::merge(circles.begin(), circles.end(), m_late.begin(), m_late.end(), m_scratch.begin(), byId);
        circles.swap(m_scratch);
    }
    centre.resize(circles.size());
    // Each particle's circles, and how far they reach from its origin.
    circleStart.assign(link.size() + 1, 0);
    // Counts go one place ahead so that the running sum turns them into starts. Counts 2, 0, 1
    // give {0, 2, 0, 1} and then {0, 2, 2, 3}, where particle 1 has an empty range.
    for (const Circle& c : circles) {
        ++circleStart[static_cast<size_t>(c.body) + 1];
    }
    for (size_t p = 1; p < circleStart.size(); ++p) {
        circleStart[p] += circleStart[p - 1];
    }
    circleList.resize(circles.size());
    m_fill.assign(circleStart.begin(), circleStart.end() - 1);
    std::fill(bound.begin(), bound.end(), 0.0f);
    maxBound = 0.0f;
    for (size_t k = 0; k < circles.size(); ++k) {
        const Circle& c = circles[k];
        const size_t p = static_cast<size_t>(c.body);
        circleList[static_cast<size_t>(m_fill[p]++)] = static_cast<int>(k);
        // Turning the particle does not change this reach, so it holds until the next listing. A
        // circle at (3, 4) with radius 1 reaches 5 + 1 = 6.
        bound[p] = std::max(bound[p], c.local.Length() + c.radius);
        maxBound = std::max(maxBound, bound[p]);
    }
}

void ParticleBodies::Integrate(b2Vec2 gravity, float dt) {
    const size_t n = position.size();
    for (size_t p = 0; p < n; ++p) {
        Mass& m = mass[p];
        b2Vec2 v = velocity[p];
        v += dt * (m.gravityScale * gravity + m.invMass * m.force);
        // Dividing by 1 + dt * damping slows without reversing, however large a positive damping
        // is: dt 0.5 and damping 2 halve the velocity. Positions are not moved here.
        v *= 1.0f / (1.0f + dt * m.linearDamping);
        velocity[p] = v;
        travel[p] = dt * v.Length();
        if (m.invInertia != 0.0f || m.torque != 0.0f) {
            spin[p] = (spin[p] + dt * m.invInertia * m.torque) / (1.0f + dt * m.angularDamping);
        }
        m.force.SetZero();
        m.torque = 0.0f;
    }
}

void ParticleBodies::Place() {
    for (size_t k = 0; k < circles.size(); ++k) {
        const Circle& c = circles[k];
        const size_t p = static_cast<size_t>(c.body);
        // A circle centred on the origin does not need the rotation, which saves the sine and
        // cosine.
        centre[k] = c.local.x == 0.0f && c.local.y == 0.0f ? position[p]
                                                           : position[p] + b2Mul(b2Rot(angle[p]), c.local);
    }
}

b2Transform ParticleBodies::Pose(const PhysicsBody& pb) const {
    const size_t p = Slot(pb);
    return {position[p], b2Rot(angle[p])};
}

b2Vec2 ParticleBodies::Centre(const PhysicsBody& pb) const {
    const size_t p = Slot(pb);
    return position[p] + b2Mul(b2Rot(angle[p]), mass[p].localCentre);
}

// Expects the transform to show this pose already. Recording it as written and synced keeps
// WriteBack from writing it again and ForEachMoved from reporting it. The frozen position moves
// along, or the frozen axes would be pulled back to the old place.
void ParticleBodies::SetPose(PhysicsBody& pb, b2Vec2 p, float a) {
    const size_t i = Slot(pb);
    position[i] = p;
    angle[i] = a;
    Link& l = link[i];
    l.written = p;
    l.writtenAngle = a;
    l.frozenPosition = p;
    l.syncedChange = l.transform->changeCount();
}

void ParticleBodies::SetSpin(PhysicsBody& pb, float w) {
    const size_t p = Slot(pb);
    spin[p] = mass[p].invInertia > 0.0f ? w : 0.0f;
}

// Gathers until Integrate uses it. The torque is about the centre of mass: a force of (0, 10)
// applied 2 to its right adds 20.
void ParticleBodies::ApplyForce(PhysicsBody& pb, b2Vec2 force, b2Vec2 point) {
    const size_t p = Slot(pb);
    Mass& m = mass[p];
    m.force += force;
    m.torque += b2Cross(point - Centre(pb), force);
}

// Acts on the velocity at once, unlike ApplyForce: an impulse of (6, 0) on mass 2 adds 3 along x.
void ParticleBodies::ApplyImpulse(PhysicsBody& pb, b2Vec2 impulse, b2Vec2 point) {
    const size_t p = Slot(pb);
    const Mass& m = mass[p];
    velocity[p] += m.invMass * impulse;
    spin[p] += m.invInertia * b2Cross(point - Centre(pb), impulse);
}

void ParticleBodies::ApplyTorque(PhysicsBody& pb, float torque) {
    mass[Slot(pb)].torque += torque;
}

void ParticleBodies::WriteBack() {
    const size_t n = position.size();
    for (size_t p = 0; p < n; ++p) {
        if (p + kAhead < n && link[p + kAhead].record != nullptr) {
            link[p + kAhead].transform->PrefetchPose();
        }
        Link& l = link[p];
        if (l.record == nullptr) {
            continue;
        }
        b2Vec2& at = position[p];
        // Comes before the comparison, so that a pose corrected on a frozen axis is the one
        // compared and written.
        HoldFrozenAxes(l.freezeX, l.freezeY, l.frozenPosition, at, velocity[p]);
        // The exact comparison spares a particle that did not move the transform write.
        if (at.x != l.written.x || at.y != l.written.y || angle[p] != l.writtenAngle) {
            l.transform->SetWorldPoseFromPhysics(FromB2(at), angle[p] * kRad2Deg);
            l.written = at;
            l.writtenAngle = angle[p];
            // Read after the write, so that ForEachMoved does not take the solver's own move for
            // one by game code.
            l.syncedChange = l.transform->changeCount();
        }
    }
}

} // namespace kast
