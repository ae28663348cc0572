/*
 * Keeps a Box2D world in agreement with the scene's transforms, rigid bodies, colliders and
 * hinges. A fixed step copies outside transform changes into the bodies, builds what was queued,
 * runs the particle solver and then Box2D, writes poses back and delivers contacts last. A
 * PhysicsBody record ties a b2Body to its transform and colliders, and its address stays the same
 * until the record is removed. Enabled dynamic particles are moved by the particle solver while
 * their b2Body waits in a second world, the shelf. Colliders and joints go through queues, so a
 * request made while Box2D is locked waits for a later flush.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/rigid_body_2d.h"
#include "platform/physics/shape_sink.h"

#include <algorithm>

namespace kast {

namespace {

// Dynamic is returned after the switch, so a value outside the enum becomes a dynamic body too.
b2BodyType ToB2(RigidBody2D::BodyType type) {
    switch (type) {
    case RigidBody2D::BodyType::Kinematic:
        return b2_kinematicBody;
    case RigidBody2D::BodyType::Static:
        return b2_staticBody;
    case RigidBody2D::BodyType::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// Turns a collider's shapes into fixtures on its body.
class FixtureMaker final : public ShapeSink {
public:
    FixtureMaker(Collider2D& collider, b2Body& body, const PhysicsMaterial2D& material, bool sensor,
                 std::vector<b2Fixture*>& out)
        : ShapeSink(collider.gameObject().name), m_collider(collider), m_body(body), m_material(material),
          m_sensor(sensor), m_out(out) {}

protected:
    void Add(const b2Shape& shape) override {
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1.0f; // the body's mass is set afterwards; density only spreads it
        def.friction = m_material.friction;
        def.restitution = m_material.bounciness;
        def.isSensor = m_sensor;
        // Lets code that is handed only a fixture get back to its collider.
        def.userData.pointer = reinterpret_cast<uintptr_t>(&m_collider);
        // Box2D clones the shape, so the caller's may be a temporary.
        m_out.push_back(m_body.CreateFixture(&def));
    }

private:
    Collider2D& m_collider;
    b2Body& m_body;
    // A reference to a local of Attach, so the maker must not outlive that call.
    const PhysicsMaterial2D& m_material;
    bool m_sensor;
    std::vector<b2Fixture*>& m_out;
};

} // namespace

// The simulation asked for last, which spares Of the system lookup. The destructor clears it, or
// Of would read a dead object.
PhysicsWorld* PhysicsWorld::s_last = nullptr;

PhysicsWorld::PhysicsWorld(World& world)
    : m_owner(world), m_world(b2Vec2(0.0f, -9.81f)), m_shelf(b2Vec2(0.0f, 0.0f)) {
    m_world.SetContactListener(&m_contacts);
    m_world.SetContactFilter(&m_filter);
    m_world.SetDestructionListener(&m_goodbye);
    // The shelf never steps, so it needs no contact listener or filter, but destroying a body
    // there still takes its fixtures along.
    m_shelf.SetDestructionListener(&m_goodbye);
    // A default b2BodyDef is static, so the ground is a fixed body that hinges can be built
    // against.
    b2BodyDef ground;
    m_ground = m_world.CreateBody(&ground);
}

PhysicsWorld::~PhysicsWorld() {
    if (s_last == this) {
        s_last = nullptr;
    }
    // The world destroys its objects before its systems, so normally nothing is attached any more;
    // whatever still is forgets this simulation rather than point into it.
    for (auto& pb : m_bodies) {
        if (pb->rigidbody != nullptr) {
            pb->rigidbody->m_link = nullptr;
            pb->rigidbody->m_physics = nullptr;
        }
        for (Collider2D* c : pb->colliders) {
            c->m_link = nullptr;
            c->m_fixtures.clear();
            c->m_physics = nullptr;
        }
    }
    // A queued collider may not be on any record yet, in which case the loop above misses it.
    for (Collider2D* c : m_pendingColliders) {
        c->m_queued = false;
        c->m_physics = nullptr;
    }
    for (b2Joint* j = m_world.GetJointList(); j != nullptr; j = j->GetNext()) {
        if (auto* h = reinterpret_cast<HingeJoint2D*>(j->GetUserData().pointer)) {
            h->m_joint = nullptr;
            h->m_physics = nullptr;
        }
    }
    m_world.SetContactListener(nullptr);
    m_world.SetDestructionListener(nullptr);
    m_shelf.SetDestructionListener(nullptr);
}

// Adds the simulation to the world on first use. The cached one counts only if it belongs to this
// very World object.
PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (s_last != nullptr && &s_last->m_owner == &world) {
        return *s_last;
    }
    PhysicsWorld* pw = world.System<PhysicsWorld>();
    if (pw == nullptr) {
        pw = &world.AddSystem(std::make_unique<PhysicsWorld>(world));
    }
    s_last = pw;
    return *pw;
}

PhysicsWorld* PhysicsWorld::Current() {
    World* w = World::Current();
    return w != nullptr ? &Of(*w) : nullptr;
}

Vec2 PhysicsWorld::gravity() const {
    return FromB2(m_world.GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    // A NaN here would reach the bodies' velocities and, through the write-back, their transforms.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        log::Warning("physics: gravity (", gravity.x, ", ", gravity.y, ") is not a number; kept");
        return;
    }
    m_world.SetGravity(ToB2(gravity));
}

// ---- the step -------------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    // Transforms come before the flush because a changed scale unbuilds and queues colliders; the
    // other way round they would be missing from this whole step.
    SyncTransforms(dt);
    FlushPending();
    m_particles.Step(m_boxBodies, m_layers, m_world.GetGravity(), dt, m_contacts);
    m_world.Step(dt, kVelocityIterations, kPositionIterations);
    WriteBack();
    m_overlaps.Update(m_world, m_layers, m_contacts);
    // The particle solver, Box2D and the overlap pass have all reported to m_contacts by now.
    // Box2D is unlocked again and the transforms show the new poses.
    m_contacts.Deliver();
}

void PhysicsWorld::SyncTransforms(float dt) {
    // Teleporting never removes a record nor changes who is held, so the lists are stable here.
    for (PhysicsBody* pb : m_boxBodies) {
        // A differing change count means something other than physics changed the transform.
        // Disabled bodies are skipped here and catch up in SetBodyEnabled.
        if (pb->enabled && pb->transform->changeCount() != pb->syncedChange) {
            Teleport(*pb);
        }
    }
    m_particles.bodies().ForEachMoved([this](PhysicsBody& pb) { Teleport(pb); });
    for (PhysicsBody* pb : m_movers) {
        pb->velocityBeforeMove = FromB2(VelocityOf(*pb));
        b2Vec2 v = ToB2(pb->moveTarget) - PoseOf(*pb).p;
        // The velocity that covers the remaining distance in one step: 0.5 units away with dt 0.02
        // gives 0.5 / 0.02 = 25 units per second. dt must not be zero. WriteBack restores the
        // velocity saved above.
        v *= 1.0f / dt;
        SetVelocityOf(*pb, v);
        pb->body->SetAwake(true);
    }
}

// While a body is held, the live pose and velocity are the particle solver's and those on its
// b2Body are out of date, so reads and writes go through these helpers.
b2Vec2 PhysicsWorld::VelocityOf(const PhysicsBody& pb) const {
    return pb.held ? m_particles.bodies().Velocity(pb) : pb.body->GetLinearVelocity();
}

void PhysicsWorld::SetVelocityOf(PhysicsBody& pb, b2Vec2 v) {
    if (pb.held) {
        m_particles.bodies().SetVelocity(pb, v);
    } else {
        pb.body->SetLinearVelocity(v);
    }
}

b2Transform PhysicsWorld::PoseOf(const PhysicsBody& pb) const {
    return pb.held ? m_particles.bodies().Pose(pb) : pb.body->GetTransform();
}

void PhysicsWorld::Teleport(PhysicsBody& pb) {
    Transform& t = *pb.transform;
    const Vec2 p = t.position();
    const float degrees = t.rotation();
    if (pb.held) {
        m_particles.Teleport(pb, ToB2(p), degrees * kDeg2Rad);
    } else {
        b2Body* b = pb.body;
        b->SetTransform(ToB2(p), degrees * kDeg2Rad);
        if (b->GetType() != b2_staticBody) {
            b->SetAwake(true);
        }
        // Whatever rested against the old place must notice that it is gone.
        for (b2ContactEdge* ce = b->GetContactList(); ce != nullptr; ce = ce->next) {
            ce->other->SetAwake(true);
        }
        // The frozen position moves along, or the next WriteBack would pull the body back to its
        // old place on the frozen axes.
        pb.frozenPosition = p;
        pb.lastPosition = p;
        pb.lastDegrees = degrees;
        pb.syncedChange = t.changeCount();
    }
    const Vec2 scale = t.lossyScale();
    // The existing shapes have the old scale baked in. They are removed at once and rebuilt at the
    // next flush.
    if (scale != pb.builtScale) {
        pb.builtScale = scale;
        RebuildColliders(pb);
    }
}

void PhysicsWorld::WriteBack() {
    // The velocity set for MovePosition was meant for one step only; without this the body would
    // coast on. It comes before the pass below, which still holds the frozen axes.
    for (PhysicsBody* pb : m_movers) {
        SetVelocityOf(*pb, ToB2(pb->velocityBeforeMove));
        pb->moving = false;
    }
    m_movers.clear();
    m_particles.WriteBack();
    // One pass; static and sleeping bodies have nothing to write.
    for (PhysicsBody* up : m_boxBodies) {
        PhysicsBody& pb = *up;
        b2Body* b = pb.body;
        if (!pb.enabled || pb.rigidbody == nullptr || b->GetType() == b2_staticBody || !b->IsAwake()) {
            continue;
        }
        b2Vec2 p = b->GetPosition();
        if (pb.freezeX || pb.freezeY) {
            b2Vec2 v = b->GetLinearVelocity();
            const b2Vec2 before = p;
            HoldFrozenAxes(pb.freezeX, pb.freezeY, ToB2(pb.frozenPosition), p, v);
            // SetTransform also updates the fixtures in the broad phase, so it is left out when
            // nothing had drifted.
            if (p.x != before.x || p.y != before.y) {
                b->SetTransform(p, b->GetAngle());
            }
            b->SetLinearVelocity(v);
        }
        const Vec2 position = FromB2(p);
        const float degrees = b->GetAngle() * kRad2Deg;
        // An awake body that did not move leaves its transform untouched.
        if (position != pb.lastPosition || degrees != pb.lastDegrees) {
            pb.transform->SetWorldPoseFromPhysics(position, degrees);
            pb.lastPosition = position;
            pb.lastDegrees = degrees;
            // Read after the write, so that the next SyncTransforms does not take physics' own
            // change for a teleport.
            pb.syncedChange = pb.transform->changeCount();
        }
    }
}

void PhysicsWorld::FlushPending() {
    // Box2D forbids creating or destroying bodies, fixtures and joints during its step. The queues
    // stay as they are for a later flush.
    if (m_world.IsLocked()) {
        return;
    }
    if (!m_pendingColliders.empty()) {
        // An index, not an iterator: the queue may grow while it is worked through, and what is
        // added is then built in the same pass.
        for (size_t i = 0; i < m_pendingColliders.size(); ++i) {
            Collider2D* c = m_pendingColliders[i];
            c->m_queued = false;
            Attach(*c);
        }
        m_pendingColliders.clear();
    }
    // Static bodies emptied by a rebuild whose colliders did not come back.
    for (auto it = m_plainBodies.begin(); m_sweepPlainBodies && it != m_plainBodies.end();) {
        PhysicsBody* pb = it->second;
        // Runs after the colliders were attached, so a static body whose colliders came back is
        // kept.
        if (pb->colliders.empty()) {
            it = m_plainBodies.erase(it);
            m_world.DestroyBody(pb->body);
            // Frees pb, so it comes after the last use of pb->body.
            RemoveRecord(*pb);
        } else {
            ++it;
        }
    }
    m_sweepPlainBodies = false;
    if (!m_pendingJoints.empty()) {
        // Joints come last, when the static bodies made by Attach above exist.
        for (size_t i = 0; i < m_pendingJoints.size(); ++i) {
            HingeJoint2D* h = m_pendingJoints[i];
            h->m_queued = false;
            CreateJoint(*h);
        }
        m_pendingJoints.clear();
    }
}

// ---- bodies ---------------------------------------------------------------------------------

PhysicsBody& PhysicsWorld::AddRecord(b2Body* body, Transform& transform, RigidBody2D* rb) {
    auto pb = std::make_unique<PhysicsBody>();
    pb->body = body;
    pb->transform = &transform;
    pb->object = &transform.gameObject();
    pb->rigidbody = rb;
    pb->syncedChange = transform.changeCount();
    pb->slot = static_cast<uint32_t>(m_bodies.size());
    pb->lastPosition = transform.position();
    pb->lastDegrees = transform.rotation();
    pb->frozenPosition = pb->lastPosition;
    pb->builtScale = transform.lossyScale();
    // Box2D keeps the record's raw address. That holds because m_bodies owns records through
    // unique_ptr: growing the vector moves the pointers, not the records.
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(pb.get());
    m_bodies.push_back(std::move(pb));
    // Every record starts in this list, even a shelved one; UpdateHold takes it out once the
    // particle solver has it.
    KeepInBox2D(*m_bodies.back(), true);
    return *m_bodies.back();
}

void PhysicsWorld::KeepInBox2D(PhysicsBody& pb, bool keep) {
    if (keep == (pb.boxSlot >= 0)) {
        return;
    }
    if (keep) {
        pb.boxSlot = static_cast<int>(m_boxBodies.size());
        m_boxBodies.push_back(&pb);
        return;
    }
    // The last entry fills the gap: removing slot 1 of 5 moves the entry of slot 4 to slot 1 and
    // tells it so. If pb is itself the last, it is written over itself, which is why its boxSlot
    // is set to -1 only at the end.
    const size_t slot = static_cast<size_t>(pb.boxSlot);
    m_boxBodies[slot] = m_boxBodies.back();
    m_boxBodies[slot]->boxSlot = static_cast<int>(slot);
    m_boxBodies.pop_back();
    pb.boxSlot = -1;
}

// Takes the record off the lists the step walks, then frees it. The b2Body is not destroyed here;
// that is the caller's part.
void PhysicsWorld::RemoveRecord(PhysicsBody& pb) {
    if (pb.held) {
        m_particles.Remove(pb);
        pb.held = false;
    }
    KeepInBox2D(pb, false);
    std::erase(m_movers, &pb);
    const size_t slot = pb.slot;
    std::swap(m_bodies[slot], m_bodies.back());
    m_bodies[slot]->slot = static_cast<uint32_t>(slot);
    m_bodies.pop_back(); // frees pb
}

PhysicsBody* PhysicsWorld::CreateBody(RigidBody2D& rb) {
    Transform& t = rb.transform();
    b2BodyDef def;
    def.type = ToB2(rb.m_bodyType);
    def.position = ToB2(t.position());
    def.angle = t.rotation() * kDeg2Rad;
    Vec2 v = rb.m_velocity;
    if ((rb.m_constraints & RigidBody2D::FreezePositionX) != 0) {
        v.x = 0.0f;
    }
    if ((rb.m_constraints & RigidBody2D::FreezePositionY) != 0) {
        v.y = 0.0f;
    }
    def.linearVelocity = ToB2(v);
    def.angularVelocity = rb.m_angularVelocity * kDeg2Rad;
    def.linearDamping = rb.m_linearDrag;
    def.angularDamping = rb.m_angularDrag;
    def.gravityScale = rb.m_gravityScale;
    def.fixedRotation = (rb.m_constraints & RigidBody2D::FreezeRotation) != 0;
    def.allowSleep = !rb.m_particle; // a particle at rest still carries the ones above it
    const bool shelved = rb.m_particle && def.type == b2_dynamicBody;
    // A shelved b2Body stays disabled and so out of the broad phase. Whether the body is simulated
    // is therefore read from pb.enabled, not from the b2Body.
    def.enabled = rb.m_simulated && !shelved;
    PhysicsBody& pb = AddRecord((shelved ? m_shelf : m_world).CreateBody(&def), t, &rb);
    pb.enabled = rb.m_simulated;
    pb.particle = rb.m_particle;
    pb.freezeX = (rb.m_constraints & RigidBody2D::FreezePositionX) != 0;
    pb.freezeY = (rb.m_constraints & RigidBody2D::FreezePositionY) != 0;
    // Must be set before the search below, as NearestRigidBody passes over rigid bodies without a
    // record.
    rb.m_link = &pb;
    // The mass goes on the b2Body before UpdateHold may hand the record to the particle solver.
    ApplyMass(pb);
    UpdateHold(pb);
    // Colliders below that were built on another body (an ancestor's, or a static one) move here.
    for (Collider2D* c : rb.gameObject().GetComponentsInChildren<Collider2D>()) {
        // A collider with another linked rigid body between it and this one stays where it is,
        // because that one is nearer.
        if (c->m_link != nullptr && c->m_link != &pb && NearestRigidBody(*c) == &pb) {
            Detach(*c);
            QueueCollider(*c);
        }
    }
    return &pb;
}

void PhysicsWorld::DestroyBody(RigidBody2D& rb) {
    PhysicsBody* pb = rb.m_link;
    if (pb == nullptr) {
        return;
    }
    // With the link gone, NearestRigidBody climbs past this rigid body when the orphans are
    // attached again.
    rb.m_link = nullptr;
    std::vector<Collider2D*> orphans;
    // The list is taken out of the record because the record is freed before the colliders are
    // dealt with.
    orphans.swap(pb->colliders);
    for (Collider2D* c : orphans) {
        m_overlaps.Drop(*c, m_contacts);
    }
    // It leaves the particle solver, its contacts end, then its joints and fixtures go, and their
    // owners hear of it.
    if (pb->held) {
        // Has to happen while the b2Body still exists, since the solver hands pose and velocity
        // back to it.
        m_particles.Remove(*pb);
        pb->held = false;
    }
    pb->body->GetWorld()->DestroyBody(pb->body);
    RemoveRecord(*pb);
    for (Collider2D* c : orphans) {
        c->m_fixtures.clear();
        c->m_link = nullptr;
    }
    for (Collider2D* c : orphans) {
        if (c->isActiveAndEnabled()) {
            QueueCollider(*c); // to a body further up, or a static one of its own
        }
    }
}

void PhysicsWorld::SetBodyEnabled(PhysicsBody& pb, bool enabled) {
    if (pb.enabled == enabled) {
        return;
    }
    pb.enabled = enabled;
    UpdateHold(pb);
    // SyncTransforms ignored the body while it was disabled, so a move made meanwhile is applied
    // now. UpdateHold has already settled whether the particle solver or Box2D receives it.
    if (enabled && pb.transform->changeCount() != pb.syncedChange) {
        Teleport(pb);
    }
}

void PhysicsWorld::BodyTypeChanged(PhysicsBody& pb) {
    const b2BodyType type = ToB2(pb.rigidbody->m_bodyType);
    if (pb.body->GetType() == type) {
        return;
    }
    pb.body->SetType(type);
    ApplyMass(pb);
    UpdateHold(pb); // only a dynamic particle is the particle solver's
    // If UpdateHold moved the body between the worlds, this list is empty by now, and Attach does
    // the tracking when the colliders come back.
    for (Collider2D* c : pb.colliders) {
        if (!c->m_isTrigger) {
            continue;
        }
        // Box2D makes contacts only where at least one of the two bodies is dynamic. A trigger on
        // a static or kinematic body would miss other such bodies, so the overlap pass watches it.
        if (type == b2_dynamicBody) {
            m_overlaps.Untrack(*c); // the engine's contacts take over; the pass ends its overlaps
        } else {
            m_overlaps.Track(*c);
        }
    }
}

void PhysicsWorld::ApplyMass(PhysicsBody& pb) {
    if (pb.rigidbody == nullptr || pb.body->GetType() != b2_dynamicBody) {
        return;
    }
    // Keep the shape of the mass distribution the fixtures give, scaled to the configured mass.
    b2Body* b = pb.body;
    // Starts again from the fixtures' density, so that those added or removed since the last call
    // count.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    const float m = pb.rigidbody->m_mass;
    const float cc = b2Dot(md.center, md.center);
    // Box2D gives the inertia about the body's origin; only the part about the centre of mass
    // scales with mass. Say the fixtures give mass 4, inertia 6 and a centre 1 away: 6 - 4 * 1 = 2
    // at the centre. For a configured mass of 8 that doubles to 4, and back about the origin it is
    // 4 + 8 * 1 = 12.
    float inertiaAtCentre = md.I - md.mass * cc;
    if (md.mass > 0.0f) {
        inertiaAtCentre *= m / md.mass;
    }
    md.mass = m;
    // Rounding can leave the inertia at the centre slightly below zero, hence the max.
    md.I = std::max(0.0f, inertiaAtCentre) + m * cc;
    b->SetMassData(&md);
    if (pb.held) {
        m_particles.SettingsChanged(pb);
    }
}

void PhysicsWorld::SetConstraints(PhysicsBody& pb, int flags) {
    b2Body* b = pb.body;
    const bool fixedRotation = (flags & RigidBody2D::FreezeRotation) != 0;
    if (b->IsFixedRotation() != fixedRotation) {
        b->SetFixedRotation(fixedRotation); // resets the mass data
        ApplyMass(pb);
    }
    pb.freezeX = (flags & RigidBody2D::FreezePositionX) != 0;
    pb.freezeY = (flags & RigidBody2D::FreezePositionY) != 0;
    // Axes are frozen where the body is now, wherever it was created, and its speed along them is
    // dropped.
    pb.frozenPosition = FromB2(PoseOf(pb).p);
    b2Vec2 v = VelocityOf(pb);
    if (pb.freezeX) {
        v.x = 0.0f;
    }
    if (pb.freezeY) {
        v.y = 0.0f;
    }
    SetVelocityOf(pb, v);
    if (pb.held) {
        m_particles.SettingsChanged(pb);
    }
}

void PhysicsWorld::ParticleChanged(PhysicsBody& pb) {
    pb.particle = pb.rigidbody != nullptr && pb.rigidbody->m_particle;
    // Set before UpdateHold, because Rehome copies this flag from the old b2Body to the new one.
    pb.body->SetSleepingAllowed(!pb.particle);
    UpdateHold(pb);
}

// Decides two things: a dynamic particle's b2Body lives on the shelf, enabled or not, and the
// particle solver holds it only while it is also enabled. The order matters. Release comes first,
// so that Rehome copies the current pose; then the change of world; the solver takes over last,
// when the b2Body is final. A held particle made kinematic is thus released, rebuilt in the main
// world and enabled there.
void PhysicsWorld::UpdateHold(PhysicsBody& pb) {
    const bool shelved = pb.rigidbody != nullptr && pb.particle && pb.body->GetType() == b2_dynamicBody;
    const bool held = shelved && pb.enabled;
    if (pb.held && !held) {
        m_particles.Remove(pb); // its pose and velocity go back to its b2Body
        pb.held = false;
        KeepInBox2D(pb, true);
    }
    if (shelved != OnShelf(pb)) {
        Rehome(pb, shelved);
    }
    if (!shelved && pb.body->IsEnabled() != pb.enabled) {
        pb.body->SetEnabled(pb.enabled); // its Box2D contacts end, or begin again
    }
    if (held && !pb.held) {
        pb.held = true;
        KeepInBox2D(pb, false);
        m_particles.Add(pb);
    }
}

// Box2D cannot move a body from one world to another, so a copy is made and the old one destroyed.
// The record stays the same object, which keeps pointers to it valid.
void PhysicsWorld::Rehome(PhysicsBody& pb, bool toShelf) {
    b2Body* old = pb.body;
    b2BodyDef def;
    def.type = old->GetType();
    def.position = old->GetPosition();
    def.angle = old->GetAngle();
    def.linearVelocity = old->GetLinearVelocity();
    def.angularVelocity = old->GetAngularVelocity();
    def.linearDamping = old->GetLinearDamping();
    def.angularDamping = old->GetAngularDamping();
    def.gravityScale = old->GetGravityScale();
    def.fixedRotation = old->IsFixedRotation();
    def.bullet = old->IsBullet();
    def.allowSleep = old->IsSleepingAllowed();
    def.enabled = !toShelf && pb.enabled;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&pb);
    RebuildColliders(pb); // their fixtures go with the old body; they come back on the new one
    old->GetWorld()->DestroyBody(old);
    pb.body = (toShelf ? m_shelf : m_world).CreateBody(&def);
    ApplyMass(pb);
}

void PhysicsWorld::MaterialChanged(PhysicsBody& pb) {
    for (Collider2D* c : pb.colliders) {
        if (!c->m_hasOwnMaterial) {
            ColliderMaterialChanged(*c);
        }
    }
}

// ---- colliders ------------------------------------------------------------------------------

void PhysicsWorld::QueueCollider(Collider2D& c) {
    // 0 means no id yet. A collider gets its id when first queued and keeps it through rebuilds.
    if (c.m_id == 0) {
        c.m_id = ++m_lastColliderId;
    }
    if (!c.m_queued) {
        c.m_queued = true;
        m_pendingColliders.push_back(&c);
    }
}

void PhysicsWorld::UnqueueCollider(Collider2D& c) {
    if (c.m_queued) {
        c.m_queued = false;
        std::erase(m_pendingColliders, &c);
    }
}

// Climbs from the collider's own object to the root. Null means that no rigid body with a record
// was found, and Attach then uses a static body.
PhysicsBody* PhysicsWorld::NearestRigidBody(const Collider2D& c) const {
    for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
        if (const RigidBody2D* rb = t->gameObject().GetComponent<RigidBody2D>();
            rb != nullptr && rb->m_link != nullptr) {
            return rb->m_link;
        }
    }
    return nullptr;
}

// Colliders on the same object share one static body, found again by the object's address.
PhysicsBody& PhysicsWorld::PlainBody(SceneObject& object) {
    if (auto it = m_plainBodies.find(&object); it != m_plainBodies.end()) {
        return *it->second;
    }
    Transform& t = object.transform;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(t.position());
    def.angle = t.rotation() * kDeg2Rad;
    PhysicsBody& pb = AddRecord(m_world.CreateBody(&def), t, nullptr);
    m_plainBodies[&object] = &pb;
    return pb;
}

// Makes the fixtures of a collider taken from the queue. One that was disabled, marked for
// destruction or already built in the meantime is passed over.
void PhysicsWorld::Attach(Collider2D& c) {
    if (c.m_link != nullptr || !c.isActiveAndEnabled() || c.gameObject().IsDestroyQueued()) {
        return;
    }
    PhysicsBody* pb = NearestRigidBody(c);
    if (pb == nullptr) {
        pb = &PlainBody(c.gameObject());
    }
    // The layer filter reads this copy, so a later change of the object's layer counts only after
    // Refilter.
    c.m_layer = c.gameObject().layer();
    // The collider's own material wins, then the rigid body's; with neither, the defaults hold.
    PhysicsMaterial2D material;
    if (c.m_hasOwnMaterial) {
        material = c.m_material;
    } else if (pb->rigidbody != nullptr) {
        material = pb->rigidbody->m_material;
    }
    // Takes the collider's local points to world space and then into the body's. With an
    // unrotated, unscaled body at (1, 0), a collider at world (3, 0) ends up at (2, 0).
    const Affine2 toBody = WorldToBody(*pb->transform) * c.transform().WorldMatrix();
    FixtureMaker maker(c, *pb->body, material, c.m_isTrigger, c.m_fixtures);
    c.BuildShapes(toBody, maker);
    c.m_link = pb;
    pb->colliders.push_back(&c);
    if (pb->held) {
        m_particles.ShapesChanged(*pb);
    }
    if (pb->particle && std::any_of(c.m_fixtures.begin(), c.m_fixtures.end(),
                                    [](b2Fixture* f) { return f->GetType() != b2Shape::e_circle; })) {
        log::Warning("physics: '", c.gameObject().name, "' is a particle; only its circles meet anything");
    }
    // Adding fixtures made Box2D compute the mass from their density; this puts the configured
    // mass back.
    ApplyMass(*pb);
    if (c.m_isTrigger && pb->body->GetType() != b2_dynamicBody) {
        m_overlaps.Track(c);
    }
}

// Needs a linked collider. It leaves the body's collider list alone, so RebuildColliders can call
// it while walking that list; the callers take the collider off.
void PhysicsWorld::Unbuild(Collider2D& c) {
    if (c.m_link->held) {
        m_particles.ShapesChanged(*c.m_link);
    }
    // Box2D does not tell the destruction listener about fixtures destroyed directly, so
    // m_fixtures does not change under this loop.
    for (b2Fixture* f : c.m_fixtures) {
        c.m_link->body->DestroyFixture(f); // touching contacts end here
    }
    c.m_fixtures.clear();
    c.m_link = nullptr;
    m_overlaps.Drop(c, m_contacts);
}

void PhysicsWorld::Detach(Collider2D& c) {
    PhysicsBody* pb = c.m_link;
    if (pb == nullptr) {
        return;
    }
    Unbuild(c);
    std::erase(pb->colliders, &c);
    if (pb->rigidbody != nullptr) {
        ApplyMass(*pb);
    } else if (pb->colliders.empty()) {
        // A static body exists only for its colliders, so it goes with the last one, and pb is
        // freed.
        m_plainBodies.erase(pb->object);
        m_world.DestroyBody(pb->body);
        RemoveRecord(*pb);
    }
}

void PhysicsWorld::RebuildColliders(PhysicsBody& pb) {
    for (Collider2D* c : pb.colliders) {
        Unbuild(*c);
        QueueCollider(*c);
    }
    pb.colliders.clear();
    // The record is not removed here because SyncTransforms may be walking the body list while
    // Teleport calls this.
    if (pb.rigidbody == nullptr) {
        m_sweepPlainBodies = true; // removed at the next flush unless a collider comes back
    }
}

// Clears the collider out of the queue, its body, the contacts and the particle solver. Detach
// comes before m_contacts.Forget, since unbuilding can still report contacts of this collider as
// ended.
void PhysicsWorld::Forget(Collider2D& c) {
    UnqueueCollider(c);
    Detach(c);
    m_contacts.Forget(c);
    m_particles.Forget(c);
}

void PhysicsWorld::Refilter(Collider2D& c) {
    c.m_layer = c.gameObject().layer();
    for (b2Fixture* f : c.m_fixtures) {
        // Box2D asks ShouldCollide again for the fixture's pairs in its next step, so m_layer has
        // to be up to date first.
        f->Refilter();
    }
    if (c.m_link != nullptr && c.m_link->held) {
        m_particles.ColliderChanged(c);
    }
}

void PhysicsWorld::ColliderMaterialChanged(Collider2D& c) {
    // A collider not built yet picks up its material in Attach.
    if (c.m_link == nullptr) {
        return;
    }
    PhysicsMaterial2D material;
    if (c.m_hasOwnMaterial) {
        material = c.m_material;
    } else if (c.m_link->rigidbody != nullptr) {
        material = c.m_link->rigidbody->m_material;
    }
    for (b2Fixture* f : c.m_fixtures) {
        f->SetFriction(material.friction);
        f->SetRestitution(material.bounciness);
    }
    if (c.m_link->held) {
        m_particles.ColliderChanged(c);
    }
    // Contacts mix the two surfaces once, when they start; mix again.
    for (b2ContactEdge* ce = c.m_link->body->GetContactList(); ce != nullptr; ce = ce->next) {
        ce->contact->ResetFriction();
        ce->contact->ResetRestitution();
    }
}

// ---- layers ---------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        log::Warning("physics: layers ", a, " and ", b, " must be 0..31; collision matrix unchanged");
        return;
    }
    // Collide is the opposite of ignore, so equality here means the matrix already says this and
    // no fixture needs filtering again.
    if (m_layers.Collide(a, b) == !ignore) {
        return;
    }
    m_layers.Set(a, b, !ignore);
    for (auto& pb : m_bodies) {
        for (Collider2D* c : pb->colliders) {
            if (c->m_layer == a || c->m_layer == b) {
                for (b2Fixture* f : c->m_fixtures) {
                    f->Refilter();
                }
            }
        }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        log::Warning("physics: layers ", a, " and ", b, " must be 0..31");
        return false;
    }
    return !m_layers.Collide(a, b);
}

int PhysicsWorld::LayerOf(b2Fixture* fixture) {
    const Collider2D* c = ColliderOf(fixture);
    return c != nullptr ? c->m_layer : 0;
}

// Replaces Box2D's default test, so category bits, mask bits and group indices on fixtures play no
// part; the layer matrix alone answers here.
bool PhysicsWorld::LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return m_layers.Collide(LayerOf(a), LayerOf(b));
}

// ---- hinges ---------------------------------------------------------------------------------

void PhysicsWorld::QueueJoint(HingeJoint2D& h) {
    if (!h.m_queued) {
        h.m_queued = true;
        m_pendingJoints.push_back(&h);
    }
}

void PhysicsWorld::DestroyJoint(HingeJoint2D& h) {
    if (h.m_queued) {
        h.m_queued = false;
        std::erase(m_pendingJoints, &h);
    }
    if (h.m_joint != nullptr) {
        b2Joint* j = h.m_joint;
        // Box2D's listener hears only of joints that go with a body, so a joint destroyed directly
        // has to be cleared from its hinge here.
        h.m_joint = nullptr;
        m_world.DestroyJoint(j);
    }
}

void PhysicsWorld::CreateJoint(HingeJoint2D& h) {
    // A hinge disabled while it waited in the queue gets no joint.
    if (h.m_joint == nullptr && h.isActiveAndEnabled()) {
        h.m_joint = h.Build(m_world, *m_ground);
    }
}

// Runs when a destroyed body takes its joint along. The hinge is left without a joint and is not
// queued again here.
void PhysicsWorld::JointGone(b2Joint* joint) {
    if (auto* h = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer)) {
        h->m_joint = nullptr;
    }
}

// Drops a fixture that Box2D destroys together with its body, so that the collider does not keep a
// dangling pointer.
void PhysicsWorld::FixtureGone(b2Fixture* fixture) {
    if (Collider2D* c = ColliderOf(fixture)) {
        std::erase(c->m_fixtures, fixture);
    }
}

void PhysicsWorld::Goodbye::SayGoodbye(b2Joint* joint) {
    JointGone(joint);
}
void PhysicsWorld::Goodbye::SayGoodbye(b2Fixture* fixture) {
    FixtureGone(fixture);
}

} // namespace kast
