#include "platform/physics/particle_solver.h"

#include "platform/physics/particle_common.h"
#include "platform/physics/physics_body.h"

#include <algorithm>

namespace kast {

void ParticleSolver::Add(PhysicsBody& pb) {
    m_bodies.Add(pb);
    m_stale = true;
    m_listed = false;
}

void ParticleSolver::Remove(PhysicsBody& pb) {
    m_bodies.Remove(pb);
    m_stale = true;
    m_listed = false;
}

void ParticleSolver::Teleport(PhysicsBody& pb, b2Vec2 position, float angle) {
    m_bodies.SetPose(pb, position, angle);
    m_stale = true;
    m_listed = false;
}

namespace {

// Half of what the skin leaves past a slop: the most either circle of a pair off the list may
// come towards the other.
float HalfOf(float skin) {
    return 0.5f * (skin - particle_common::kSlop);
}

} // namespace

float ParticleSolver::SkinNow() const {
    const float half = HalfOf(ParticleGrid::kSkin);
    for (const float travel : m_bodies.travel) {
        if (travel >= half) {
            return 0.0f;
        }
    }
    return ParticleGrid::kSkin;
}

bool ParticleSolver::Strayed() const {
    const float half = HalfOf(m_skin);
    const size_t circles = m_bodies.circles.size();
    if (half <= 0.0f || m_listedAt.size() != circles) {
        return true;
    }
    for (size_t i = 0; i < circles; ++i) {
        const float travel = m_bodies.travel[static_cast<size_t>(m_bodies.circles[i].body)];
        const float left = half - travel;
        if (left <= 0.0f || b2DistanceSquared(m_bodies.centre[i], m_listedAt[i]) > left * left) {
            return true;
        }
    }
    return false;
}

bool ParticleSolver::Refresh() {
    if (const ParticleBodies::Renumbered r = m_bodies.Update(); r != ParticleBodies::Renumbered::kNothing) {
        m_renumbered = true;
        m_fresh = m_fresh || r == ParticleBodies::Renumbered::kParticles;
        m_stale = true;
    }
    if (m_stale) {
        m_bodies.Place();
        m_grid.Build(m_bodies, m_fresh);
        m_stale = false;
        m_fresh = false;
    }
    return m_renumbered;
}

void ParticleSolver::Step(const std::vector<PhysicsBody*>& world, const LayerMatrix& layers, b2Vec2 gravity,
                          float dt, ContactQueue& contacts) {
    const bool renumbered = Refresh();
    m_renumbered = false;
    m_bodies.Integrate(gravity, dt);
    // A pair not on the list was a skin farther apart than touching when the list was found, and
    // neither of its circles has moved half of that since nor moves the rest this step: they
    // cannot meet.
    const bool fresh = renumbered || !m_listed || !(layers == m_layers) || Strayed();
    if (fresh) {
        m_solve.Keep(m_pairs);
        m_skin = SkinNow();
        m_grid.FindPairs(m_bodies, layers, dt, m_skin, m_pairs, m_solid);
        m_listedAt = m_bodies.centre;
        m_layers = layers;
        m_listed = true;
        ++m_listings;
    } else {
        ParticleGrid::Mark(m_bodies, m_pairs);
    }
    m_world.Meet(world, m_bodies, m_grid, layers, dt);
    // What touches now is reported now, before the step, as Box2D reports what its step begins
    // with; the messages are delivered after the step with Box2D's own.
    m_messages.ReportPairs(m_bodies, m_pairs, renumbered, contacts);
    m_messages.ReportWorld(m_bodies, m_world, contacts);
    m_solve.Begin(m_bodies, gravity, dt);
    if (fresh) {
        m_solve.AddPairs(m_bodies, m_pairs, m_solid);
    } else {
        m_solve.FollowPairs(m_bodies);
    }
    m_solve.AddWorld(m_world.contacts());
    m_grid.Order(m_upwards);
    m_solve.Solve(m_upwards);
    m_solve.End(m_bodies, m_world.contacts());
    Move(dt);
    // The cells of the places the particles move to serve the casts until the next step, and
    // that step's search.
    m_bodies.Place();
    m_grid.Build(m_bodies, false);
}

void ParticleSolver::Move(float dt) {
    // Each particle as far as its velocity takes it, but no farther than walls were looked for,
    // then kept out of what it meets.
    const size_t n = static_cast<size_t>(m_bodies.count());
    m_moves.resize(n);
    for (size_t p = 0; p < n; ++p) {
        b2Vec2 move = dt * m_bodies.velocity[p];
        const float most = m_world.Reach(m_bodies, p);
        if (const float length = move.Length(); length > most) {
            move *= most / length;
        }
        m_moves[p] = move;
    }
    m_solve.Settle(m_bodies, m_moves);
    for (size_t p = 0; p < n; ++p) {
        m_bodies.position[p] += m_moves[p];
        if (m_bodies.mass[p].invInertia > 0.0f) {
            m_bodies.angle[p] += std::clamp(dt * m_bodies.spin[p], -b2_maxRotation, b2_maxRotation);
        }
    }
}

bool ParticleSolver::RayCast(b2Vec2 p1, b2Vec2 p2, float maxFraction, uint32_t mask, RayHit& hit) {
    Refresh();
    const ParticleGrid::RayHit found = m_grid.RayCast(m_bodies, p1, p2, maxFraction, mask);
    if (found.circle < 0) {
        return false;
    }
    hit.collider = m_bodies.circles[static_cast<size_t>(found.circle)].collider;
    hit.fraction = found.fraction;
    hit.point = p1 + found.fraction * (p2 - p1);
    hit.normal = found.normal;
    return true;
}

void ParticleSolver::Overlap(b2Vec2 centre, float radius, uint32_t mask, size_t most,
                             std::vector<Collider2D*>& out) {
    Refresh();
    m_circles.clear();
    m_grid.Overlap(m_bodies, centre, radius, mask, most, m_circles);
    for (int i : m_circles) {
        Collider2D* c = m_bodies.circles[static_cast<size_t>(i)].collider;
        if (std::find(out.begin(), out.end(), c) == out.end()) {
            out.push_back(c);
        }
    }
}

} // namespace kast
