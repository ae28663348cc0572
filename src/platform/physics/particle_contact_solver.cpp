#include "platform/physics/particle_contact_solver.h"

#include "platform/physics/particle_bodies.h"
#include "platform/physics/particle_common.h"
#include "platform/physics/physics_body.h"

#include <algorithm>
#include <cmath>

namespace kast {

using particle_common::kSlop;
using particle_common::MixFriction;

namespace {

constexpr size_t kApart = 16;         // contacts solved side by side
constexpr float kBaumgarte = 0.2f;    // share of a deeper overlap pushed out per step
constexpr float kMaxPush = 1.0f;      // fastest such push, world units per second
constexpr float kRest = 0.5f * kSlop; // how far a resting contact sinks in
// Steepest a pair may stand, as the sine of its slope, and still count as side by side in the
// last sweep: steeper, and the lower drop carries the upper one.
constexpr float kSideBySide = 0.3f;
// Least cosine between a contact's normal now and at the last step for its impulse to carry over.
constexpr float kSameWay = 0.9f;

PhysicsBody* RecordOf(b2Body* body) {
    return reinterpret_cast<PhysicsBody*>(body->GetUserData().pointer);
}

// The impulse kept for `key` from a list sorted by key, walked with a cursor as the keys come in
// order.
template <class Impulse> const Impulse* Kept(const std::vector<Impulse>& kept, size_t& cursor, uint64_t key) {
    while (cursor < kept.size() && kept[cursor].key < key) {
        ++cursor;
    }
    return cursor < kept.size() && kept[cursor].key == key ? &kept[cursor] : nullptr;
}

} // namespace

void ParticleContactSolver::Begin(const ParticleBodies& particles, b2Vec2 gravity, float dt) {
    m_dt = dt;
    m_gravity = gravity;
    m_up = -gravity;
    if (m_up.Normalize() < b2_epsilon) {
        m_up.SetZero();
    }
    m_particles = particles.count();
    const size_t n = static_cast<size_t>(m_particles);
    // After the particles, a body that never moves, which the lanes left over in the fours name.
    m_bodies.resize(n + 1);
    m_motion.resize(n + 1);
    m_bodies[n] = {nullptr, nullptr, {0.0f, 0.0f}, 0.0f, false};
    m_motion[n] = {{0.0f, 0.0f}, 0.0f, 0.0f};
    m_anySpin = false;
    for (size_t p = 0; p < n; ++p) {
        const ParticleBodies::Mass& m = particles.mass[p];
        b2Vec2 centre = particles.position[p];
        if (m.localCentre.x != 0.0f || m.localCentre.y != 0.0f) {
            centre += b2Mul(b2Rot(particles.angle[p]), m.localCentre);
        }
        m_bodies[p] = {nullptr, particles.link[p].record, centre, m.invInertia, false};
        m_motion[p] = {particles.velocity[p], m.invMass, particles.spin[p]};
        m_anySpin = m_anySpin || m.invInertia != 0.0f;
    }
    m_constraints.resize(static_cast<size_t>(m_pairCount)); // the list's pairs stand
    m_turning.clear();
}

int ParticleContactSolver::BodyIndex(b2Body* body) {
    PhysicsBody* pb = RecordOf(body);
    if (pb != nullptr && pb->solverIndex >= 0) {
        return pb->solverIndex;
    }
    Body& b = m_bodies.emplace_back();
    b = {body, pb, body->GetWorldCenter(), 0.0f, false};
    // The velocity at the end of the step, as solved so far.
    b2Vec2 v = body->GetLinearVelocity();
    float w = body->GetAngularVelocity();
    float invMass = 0.0f;
    const bool frozen = pb != nullptr && (pb->freezeX || pb->freezeY);
    if (body->GetType() == b2_dynamicBody && !frozen) {
        const float mass = body->GetMass();
        invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
        const b2Vec2 lc = body->GetLocalCenter();
        const float inertia = body->GetInertia() - mass * b2Dot(lc, lc);
        b.invInertia = !body->IsFixedRotation() && inertia > 0.0f ? 1.0f / inertia : 0.0f;
        if (body->IsAwake()) {
            // Where the integration takes it before contacts are solved, as Box2D's does.
            v += m_dt * body->GetGravityScale() * m_gravity;
            v *= 1.0f / (1.0f + m_dt * body->GetLinearDamping());
            w *= 1.0f / (1.0f + m_dt * body->GetAngularDamping());
        } else {
            v.SetZero(); // asleep: at rest until something pushes it
            w = 0.0f;
        }
    } else if (body->GetType() == b2_staticBody) {
        v.SetZero();
        w = 0.0f;
    }
    m_motion.push_back({v, invMass, w});
    const int index = static_cast<int>(m_bodies.size()) - 1;
    if (pb != nullptr) {
        pb->solverIndex = index;
    }
    return index;
}

// ---- constraints ------------------------------------------------------------------------------

inline void ParticleContactSolver::Prepare(Constraint& c, b2Vec2 point) {
    const size_t ia = static_cast<size_t>(c.a);
    const size_t ib = static_cast<size_t>(c.b);
    const float invIA = m_bodies[ia].invInertia;
    const float invIB = m_bodies[ib].invInertia;
    c.normalImpulse = 0.0f;
    c.tangentImpulse = 0.0f;
    c.turning = -1;
    // Bodies that do not spin meet along the normal alone; the others, and the world's contacts,
    // keep where they touch.
    c.kind = invIA != 0.0f || invIB != 0.0f ? kFull : (c.friction == 0.0f ? kPlain : kRub);
    if (c.kind == kFull || c.world) {
        Turn(c, point);
    }
    c.target = TargetOf(c.gap);
}

// It may close the gap this step and sink half a slop in, so that what lands rests touching, as on
// Box2D's own contacts; no more.
inline float ParticleContactSolver::TargetOf(float gap) const {
    return std::min(-(gap + kRest) / m_dt, 0.0f);
}

inline void ParticleContactSolver::Turn(Constraint& c, b2Vec2 point) {
    const size_t ia = static_cast<size_t>(c.a);
    const size_t ib = static_cast<size_t>(c.b);
    const float invIA = m_bodies[ia].invInertia;
    const float invIB = m_bodies[ib].invInertia;
    c.turning = static_cast<int>(m_turning.size());
    Turning& t = m_turning.emplace_back();
    t.point = point;
    t.ra = point - m_bodies[ia].centre;
    t.rb = point - m_bodies[ib].centre;
    const b2Vec2 tangent = b2Cross(c.normal, 1.0f);
    const float rna = b2Cross(t.ra, c.normal);
    const float rnb = b2Cross(t.rb, c.normal);
    const float rta = b2Cross(t.ra, tangent);
    const float rtb = b2Cross(t.rb, tangent);
    const float m = m_motion[ia].invMass + m_motion[ib].invMass;
    const float kn = m + invIA * rna * rna + invIB * rnb * rnb;
    const float kt = m + invIA * rta * rta + invIB * rtb * rtb;
    t.normalMass = kn > 0.0f ? 1.0f / kn : 0.0f;
    t.tangentMass = kt > 0.0f ? 1.0f / kt : 0.0f;
}

inline void ParticleContactSolver::WarmStart(Constraint& c, const Impulse& kept) {
    // A pair that has turned (drops passing one another) starts afresh: last step's push would
    // be along a way that no longer holds them apart.
    if (b2Dot(kept.direction, c.normal) < kSameWay) {
        return;
    }

    c.normalImpulse = kept.normal;
    c.tangentImpulse = std::clamp(kept.tangent, -c.friction * c.normalImpulse, c.friction * c.normalImpulse);
    const b2Vec2 p = c.normalImpulse * c.normal + c.tangentImpulse * b2Cross(c.normal, 1.0f);
    Motion& a = m_motion[static_cast<size_t>(c.a)];
    Motion& b = m_motion[static_cast<size_t>(c.b)];
    a.v += a.invMass * p;
    b.v -= b.invMass * p;
    if (c.kind == kFull) {
        const Turning& t = m_turning[static_cast<size_t>(c.turning)];
        a.w += m_bodies[static_cast<size_t>(c.a)].invInertia * b2Cross(t.ra, p);
        b.w -= m_bodies[static_cast<size_t>(c.b)].invInertia * b2Cross(t.rb, p);
    }
}

void ParticleContactSolver::Keep(const std::vector<ParticleGrid::Pair>& pairs) {
    m_kept[0].clear();
    for (const ParticleGrid::Pair& pair : pairs) {
        if ((pair.marks & ParticleGrid::kSolid) != 0 && pair.seq < m_pairCount) {
            const Constraint& c = m_constraints[static_cast<size_t>(pair.seq)];
            m_kept[0].push_back({pair.key, c.normalImpulse, c.tangentImpulse, c.normal});
        }
    }
}

namespace {

// How far apart two drops' centres are, and the way from the second to the first (up, for two at
// one place).
float Facing(b2Vec2 first, b2Vec2 second, b2Vec2& normal) {
    normal = first - second;
    const float length = normal.Normalize();
    if (length < b2_epsilon) {
        normal.Set(0.0f, 1.0f);
    }
    return length;
}

} // namespace

void ParticleContactSolver::AddPairs(const ParticleBodies& particles,
                                     const std::vector<ParticleGrid::Pair>& pairs, int solid) {
    m_pairCount = solid;
    m_newList = true;
    m_constraints.resize(static_cast<size_t>(solid));
    m_pairCircles.resize(static_cast<size_t>(solid));
    const std::vector<ParticleBodies::Circle>& circles = particles.circles;
    size_t cursor = 0;
    for (const ParticleGrid::Pair& pair : pairs) {
        if ((pair.marks & ParticleGrid::kSolid) == 0) {
            continue;
        }
        const ParticleBodies::Circle& ci = circles[static_cast<size_t>(pair.first)];
        const ParticleBodies::Circle& cj = circles[static_cast<size_t>(pair.second)];
        const b2Vec2 pi = particles.centre[static_cast<size_t>(pair.first)];
        const b2Vec2 pj = particles.centre[static_cast<size_t>(pair.second)];
        Constraint& c = m_constraints[static_cast<size_t>(pair.seq)];
        m_pairCircles[static_cast<size_t>(pair.seq)] = {pair.first, pair.second, ci.radius + cj.radius,
                                                        cj.radius};
        c.a = ci.body;
        c.b = cj.body;
        b2Vec2 d;
        const float length = Facing(pi, pj, d);
        c.normal = d;
        c.gap = length - ci.radius - cj.radius;
        c.world = false;
        c.standing = false;
        const bool spin = m_anySpin && (m_bodies[static_cast<size_t>(c.a)].invInertia != 0.0f ||
                                        m_bodies[static_cast<size_t>(c.b)].invInertia != 0.0f);
        c.friction = spin ? MixFriction(ci.friction, cj.friction) : ci.rootFriction * cj.rootFriction;
        Prepare(c, pj + (cj.radius + 0.5f * c.gap) * d);
        if (const Impulse* kept = Kept(m_kept[0], cursor, pair.key)) {
            WarmStart(c, *kept);
        }
    }
}

void ParticleContactSolver::FollowPairs(const ParticleBodies& particles) {
    const b2Vec2* centres = particles.centre.data();
    const PairCircles* circles = m_pairCircles.data();
    Constraint* constraints = m_constraints.data();
    const size_t count = static_cast<size_t>(m_pairCount);
    for (size_t n = 0; n < count; ++n) {
        Constraint& c = constraints[n];
        const PairCircles& pc = circles[n];
        const b2Vec2 pj = centres[pc.second];
        b2Vec2 d;
        const float length = Facing(centres[pc.first], pj, d);
        const Impulse kept{0, c.normalImpulse, c.tangentImpulse, c.normal};
        c.normal = d;
        c.gap = length - pc.touch;
        c.target = TargetOf(c.gap);
        c.normalImpulse = 0.0f;
        c.tangentImpulse = 0.0f;
        c.turning = -1;
        if (c.kind == kFull) {
            Turn(c, pj + (pc.radiusB + 0.5f * c.gap) * d);
        }
        WarmStart(c, kept);
    }
}

void ParticleContactSolver::AddWorld(std::vector<ParticleWorldContacts::Contact>& contacts) {
    size_t cursor = 0;
    for (ParticleWorldContacts::Contact& contact : contacts) {
        contact.body = BodyIndex(contact.other);
        Constraint& c = m_constraints.emplace_back();
        c.a = contact.particle;
        c.b = contact.body;
        c.normal = contact.normal;
        c.gap = contact.gap;
        c.friction = contact.friction;
        c.world = true;
        c.standing = contact.other->GetType() == b2_staticBody;
        Prepare(c, contact.point);
        if (const Impulse* kept = Kept(m_kept[1], cursor, contact.key)) {
            WarmStart(c, *kept);
        }
    }
}

// ---- the velocities ---------------------------------------------------------------------------

void ParticleContactSolver::Solve(const std::vector<int>& upwards) {
    // The world's contacts first in each run: a pile's support comes up from the floor.
    const int still = m_particles;
    size_t world[2];
    Layout(m_pairCount, static_cast<int>(m_constraints.size()), {0, 0}, m_worldRows, m_worldFull, world);
    m_worldRows.Pack(m_motion, still);
    if (m_newList) {
        // Counting on from the world's, as one list with them.
        size_t pairs[2];
        Layout(0, m_pairCount, world, m_pairRows, m_pairFull, pairs);
        m_pairRows.Pack(m_motion, still);
    } else {
        m_pairRows.Refresh(
            [this](int i) -> const Constraint& { return m_constraints[static_cast<size_t>(i)]; });
    }
    m_full.assign(m_worldFull.begin(), m_worldFull.end());
    m_full.insert(m_full.end(), m_pairFull.begin(), m_pairFull.end());
    for (int i = 0; i < kIterations; ++i) {
        Iterate();
    }
    m_worldRows.Unpack();
    m_pairRows.Unpack();
    Unsort(m_worldRows);
    Unsort(m_pairRows);
    Carry(upwards);
}

// Most contacts are between bodies that do not spin: those are solved from compact copies, the
// frictionless ones apart from the rubbing ones, and the rest (gems roll) in full.
void ParticleContactSolver::Layout(int first, int last, const size_t (&after)[2], ParticleRowBatches& rows,
                                   std::vector<int>& full, size_t (&sizes)[2]) {
    full.clear();
    sizes[kPlain] = 0;
    sizes[kRub] = 0;
    for (int i = first; i < last; ++i) {
        const Kind kind = m_constraints[static_cast<size_t>(i)].kind;
        if (kind != kFull) {
            ++sizes[kind];
        }
    }
    // Neighbouring contacts share a body, and each would wait for the one before to write it:
    // they are solved sixteen apart, and laid out in that order so that the solve reads them
    // straight through. The k-th of a list goes to the run k % 16, counting on from the `after`
    // before it in the runs it is solved by turns with.
    size_t fill[2][kApart];
    std::vector<size_t>* runs[2] = {&rows.plainRuns, &rows.rubRuns};
    for (int kind = 0; kind < 2; ++kind) {
        size_t at = 0;
        runs[kind]->resize(kApart);
        for (size_t run = 0; run < kApart; ++run) {
            (*runs[kind])[run] = at;
            fill[kind][run] = at;
            const size_t skip = (run + kApart - after[kind] % kApart) % kApart; // its first, counted from 0
            at += sizes[kind] > skip ? (sizes[kind] - skip + kApart - 1) / kApart : 0;
        }
    }
    rows.plain.resize(sizes[kPlain]);
    rows.rub.resize(sizes[kRub]);
    size_t placed[2] = {0, 0};
    for (int i = first; i < last; ++i) {
        const Constraint& c = m_constraints[static_cast<size_t>(i)];
        if (c.kind == kFull) {
            full.push_back(i);
            continue;
        }
        const size_t k = placed[c.kind]++;
        const size_t at = fill[c.kind][(k + after[c.kind]) % kApart]++;
        const float sum =
            m_motion[static_cast<size_t>(c.a)].invMass + m_motion[static_cast<size_t>(c.b)].invMass;
        const float mass = sum > 0.0f ? 1.0f / sum : 0.0f;
        if (c.kind == kPlain) {
            rows.plain[at] = {c.a, c.b, c.normal, mass, c.target, c.normalImpulse, i};
        } else {
            rows.rub[at] = {c.a, c.b, c.normal, mass, c.target, c.friction, c.normalImpulse, c.tangentImpulse,
                            i};
        }
    }
}

void ParticleContactSolver::Iterate() {
    // The contacts of bodies that do not spin, four at a time; then those that turn, one by one.
    Motion* __restrict m = m_motion.data();
    // Run by run, the world's contacts of each first.
    for (size_t run = 0; run < kApart; ++run) {
        m_worldRows.IteratePlain(m, run);
        m_pairRows.IteratePlain(m, run);
    }
    for (size_t run = 0; run < kApart; ++run) {
        m_worldRows.IterateRub(m, run);
        m_pairRows.IterateRub(m, run);
    }
    for (int i : m_full) {
        Constraint& c = m_constraints[static_cast<size_t>(i)];
        const Turning& t = m_turning[static_cast<size_t>(c.turning)];
        Motion& a = m[c.a];
        Motion& b = m[c.b];
        const float iiA = m_bodies[static_cast<size_t>(c.a)].invInertia;
        const float iiB = m_bodies[static_cast<size_t>(c.b)].invInertia;
        const b2Vec2 tangent = b2Cross(c.normal, 1.0f);
        b2Vec2 dv = a.v + b2Cross(a.w, t.ra) - b.v - b2Cross(b.w, t.rb);
        const float maxFriction = c.friction * c.normalImpulse;
        const float tangentImpulse =
            std::clamp(c.tangentImpulse - t.tangentMass * b2Dot(dv, tangent), -maxFriction, maxFriction);
        const float dt = tangentImpulse - c.tangentImpulse;
        c.tangentImpulse = tangentImpulse;
        dv = a.v + b2Cross(a.w, t.ra) - b.v - b2Cross(b.w, t.rb);
        const float normalImpulse =
            std::max(c.normalImpulse - t.normalMass * (b2Dot(dv, c.normal) - c.target), 0.0f);
        const float dn = normalImpulse - c.normalImpulse;
        c.normalImpulse = normalImpulse;
        const b2Vec2 p = dn * c.normal + dt * tangent;
        a.v += a.invMass * p;
        a.w += iiA * b2Cross(t.ra, p);
        b.v -= b.invMass * p;
        b.w -= iiB * b2Cross(t.rb, p);
    }
}

void ParticleContactSolver::Unsort(const ParticleRowBatches& rows) {
    for (const Plain& l : rows.plain) {
        m_constraints[static_cast<size_t>(l.source)].normalImpulse = l.impulse;
    }
    for (const Rub& l : rows.rub) {
        Constraint& c = m_constraints[static_cast<size_t>(l.source)];
        c.normalImpulse = l.normalImpulse;
        c.tangentImpulse = l.tangentImpulse;
    }
}

// The last sweep, drop by drop from the bottom up: each drop's velocity changes as little as it
// must for it not to sink into any drop or floor it rests on, which have theirs already. Solved for
// all of them at once, so that a drop on two others rises no faster than they do; what it takes is
// not kept for the next step's warm start, which would hand the lower drops their share and make
// them sink the faster.
void ParticleContactSolver::Carry(const std::vector<int>& upwards) {
    const size_t n = static_cast<size_t>(m_particles);
    m_rests.resize(m_constraints.size());
    size_t rests = 0;
    for (const Constraint& c : m_constraints) {
        const float up = b2Dot(c.normal, m_up);
        if (up > kSideBySide) {
            m_rests[rests++] = {c.a, c.b, c.normal, c.target};
        } else if (up < -kSideBySide && !c.world) {
            m_rests[rests++] = {c.b, c.a, -c.normal, c.target};
        }
    }
    m_rests.resize(rests);
    // By the drop on top.
    m_restStart.assign(n + 2, 0);
    for (const Rest& r : m_rests) {
        ++m_restStart[static_cast<size_t>(r.upper) + 2];
    }
    for (size_t p = 2; p < m_restStart.size(); ++p) {
        m_restStart[p] += m_restStart[p - 1];
    }
    m_restOrder.resize(m_rests.size());
    for (size_t k = 0; k < m_rests.size(); ++k) {
        m_restOrder[static_cast<size_t>(m_restStart[static_cast<size_t>(m_rests[k].upper) + 1]++)] =
            static_cast<int>(k);
    }
    Motion* __restrict m = m_motion.data();
    for (int p : upwards) {
        const size_t u = static_cast<size_t>(p);
        const int first = m_restStart[u];
        const int last = m_restStart[u + 1];
        if (first == last || m_bodies[u].invInertia != 0.0f) {
            continue; // bodies that spin keep what the iterations gave them
        }
        // The least change to v that keeps v . n >= least for every drop below: the nearest point
        // of the region those half-planes leave, among the single edges and the corners.
        const b2Vec2 v0 = m[u].v;
        auto rest = [&](int k) -> const Rest& {
            return m_rests[static_cast<size_t>(m_restOrder[static_cast<size_t>(k)])];
        };
        auto least = [&](const Rest& r) { return b2Dot(m[r.lower].v, r.normal) + r.target; };
        auto holds = [&](b2Vec2 x) {
            for (int k = first; k < last; ++k) {
                const Rest& r = rest(k);
                if (b2Dot(x, r.normal) < least(r) - 1e-4f) {
                    return false;
                }
            }
            return true;
        };
        if (holds(v0)) {
            continue;
        }
        b2Vec2 best = v0;
        float cost = 1e30f;
        auto consider = [&](b2Vec2 x) {
            const float c = (x - v0).LengthSquared();
            if (c < cost && holds(x)) {
                best = x;
                cost = c;
            }
        };
        for (int k = first; k < last; ++k) {
            const Rest& rk = rest(k);
            const float lk = least(rk);
            consider(v0 + (lk - b2Dot(v0, rk.normal)) * rk.normal);
            for (int j = k + 1; j < last; ++j) {
                const Rest& rj = rest(j);
                const float det = b2Cross(rk.normal, rj.normal);
                if (std::abs(det) > 1e-3f) {
                    const float lj = least(rj);
                    consider({(lk * rj.normal.y - lj * rk.normal.y) / det,
                              (rk.normal.x * lj - rj.normal.x * lk) / det});
                }
            }
        }
        m[u].v = best;
    }
}

void ParticleContactSolver::End(ParticleBodies& particles,
                                const std::vector<ParticleWorldContacts::Contact>& contacts) {
    m_kept[1].clear();
    for (size_t k = 0; k < contacts.size(); ++k) {
        const Constraint& c = m_constraints[static_cast<size_t>(m_pairCount) + k];
        m_kept[1].push_back({contacts[k].key, c.normalImpulse, c.tangentImpulse, c.normal});
        if (c.normalImpulse != 0.0f || c.tangentImpulse != 0.0f) {
            m_bodies[static_cast<size_t>(c.b)].pushed = true; // only the world's bodies need to know
        }
    }
    const size_t n = static_cast<size_t>(m_particles);
    for (size_t p = 0; p < n; ++p) {
        particles.velocity[p] = m_motion[p].v;
        if (m_bodies[p].invInertia > 0.0f) {
            particles.spin[p] = m_motion[p].w;
        }
    }
    for (size_t i = n; i < m_bodies.size(); ++i) {
        Body& b = m_bodies[i];
        if (b.record != nullptr) {
            b.record->solverIndex = -1;
        }
        if (!b.pushed || (m_motion[i].invMass == 0.0f && b.invInertia == 0.0f)) {
            continue;
        }
        // Undo what Box2D's integration will add, so that it arrives at the solved velocity.
        b2Body* body = b.body;
        b2Vec2 v = (1.0f + m_dt * body->GetLinearDamping()) * m_motion[i].v;
        v -= m_dt * body->GetGravityScale() * m_gravity;
        body->SetLinearVelocity(v);
        if (b.invInertia > 0.0f) {
            body->SetAngularVelocity((1.0f + m_dt * body->GetAngularDamping()) * m_motion[i].w);
        }
    }
}

b2Vec2 ParticleContactSolver::MoveOf(int body, b2Vec2 point) const {
    const size_t i = static_cast<size_t>(body);
    return m_dt * (m_motion[i].v + b2Cross(m_motion[i].w, point - m_bodies[i].centre));
}

// ---- the moves --------------------------------------------------------------------------------

void ParticleContactSolver::Settle(ParticleBodies& particles, std::vector<b2Vec2>& moves) {
    const int count = static_cast<int>(m_constraints.size());
    const int world = count - m_pairCount;
    const float most = kMaxPush * m_dt;
    // No deeper than a slop, or than it already was; deeper than a slop, a share comes out.
    auto least = [most](float gap) {
        return std::min(gap, -kSlop) + (gap < -kSlop ? std::min(kBaumgarte * (-gap - kSlop), most) : 0.0f);
    };
    std::vector<Bound>& walls = m_worldBounds.bounds;
    walls.resize(static_cast<size_t>(world));
    for (int n = 0; n < world; ++n) {
        const Constraint& c = m_constraints[static_cast<size_t>(m_pairCount + n)];
        const b2Vec2 point = m_turning[static_cast<size_t>(c.turning)].point;
        const float gap = c.gap - b2Dot(MoveOf(c.b, point), c.normal); // less what the wall moves to it
        walls[static_cast<size_t>(n)] = {c.a, -1, c.normal, 1.0f, 0.0f, gap, least(c.gap)};
    }
    const size_t spare = moves.size(); // the particle after the others, which never moves
    m_worldBounds.Pack(spare);
    std::vector<Bound>& pairs = m_pairBounds.bounds;
    if (m_newList) {
        pairs.clear();
        m_pairBoundSource.clear();
        for (int n = 0; n < m_pairCount; ++n) {
            const Constraint& c = m_constraints[static_cast<size_t>(n)];
            const float wa = m_motion[static_cast<size_t>(c.a)].invMass;
            const float wb = m_motion[static_cast<size_t>(c.b)].invMass;
            if (wa + wb > 0.0f) {
                pairs.push_back({c.a, c.b, c.normal, wa / (wa + wb), wb / (wa + wb), c.gap, least(c.gap)});
                m_pairBoundSource.push_back(n);
            }
        }
        m_pairBounds.Pack(spare);
        m_newList = false;
    } else {
        for (size_t k = 0; k < pairs.size(); ++k) {
            const Constraint& c = m_constraints[static_cast<size_t>(m_pairBoundSource[k])];
            Bound& b = pairs[k];
            b.normal = c.normal;
            b.gap = c.gap;
            b.least = least(c.gap);
        }
        m_pairBounds.Refresh();
    }
    moves.push_back({0.0f, 0.0f});
    for (int i = 0; i < kPushIterations; ++i) {
        m_worldBounds.Keep(moves.data());
        m_pairBounds.Keep(moves.data());
    }
    moves.pop_back();
    b2Vec2* __restrict d = moves.data();
    auto keepWall = [d](const Bound& k) {
        const float missing = k.least - (k.gap + b2Dot(d[k.a], k.normal));
        if (missing > 0.0f) {
            d[k.a] += missing * k.normal;
        }
    };
    // The standing walls have the last word: what moves may press a drop against them, not into them.
    for (int n = 0; n < world; ++n) {
        if (m_constraints[static_cast<size_t>(m_pairCount + n)].standing) {
            keepWall(walls[static_cast<size_t>(n)]);
        }
    }
    // What a particle still has into a wall that held it goes.
    for (int n = 0; n < world; ++n) {
        const Bound& k = walls[static_cast<size_t>(n)];
        if (k.gap + b2Dot(d[k.a], k.normal) > k.least + 1e-5f) {
            continue;
        }
        const Constraint& c = m_constraints[static_cast<size_t>(m_pairCount + n)];
        b2Vec2& v = particles.velocity[static_cast<size_t>(k.a)];
        const float into = b2Dot(v, k.normal) - (c.gap - k.gap) / m_dt; // against the wall's own speed
        if (into < 0.0f) {
            v -= into * k.normal;
        }
    }
}

} // namespace kast
