#include "platform/physics/particle_world_contacts.h"

#include "platform/physics/collider_2d.h"
#include "platform/physics/layer_matrix.h"
#include "platform/physics/particle_bodies.h"
#include "platform/physics/particle_common.h"
#include "platform/physics/particle_grid.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <box2d/b2_distance.h>
#include <cmath>

namespace kast {

using particle_common::kSlop;
using particle_common::MixFriction;
using particle_common::PairKey;

namespace {

b2AABB Grown(const b2AABB& box, float by) {
    b2AABB out;
    out.lowerBound = box.lowerBound - b2Vec2(by, by);
    out.upperBound = box.upperBound + b2Vec2(by, by);
    return out;
}

bool BoxesOverlap(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
           a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

// Box2D's own manifold of a world shape (A) and a circle (B); no points unless they touch (within
// the polygon skin).
void CollideShapes(b2Manifold& m, const b2Shape& shape, int child, const b2Transform& xfA,
                   const b2CircleShape& circle, const b2Transform& xfB) {
    m.pointCount = 0;
    switch (shape.GetType()) {
    case b2Shape::e_circle:
        b2CollideCircles(&m, static_cast<const b2CircleShape*>(&shape), xfA, &circle, xfB);
        break;
    case b2Shape::e_polygon:
        b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(&shape), xfA, &circle, xfB);
        break;
    case b2Shape::e_edge:
        b2CollideEdgeAndCircle(&m, static_cast<const b2EdgeShape*>(&shape), xfA, &circle, xfB);
        break;
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        static_cast<const b2ChainShape&>(shape).GetChildEdge(&edge, child);
        b2CollideEdgeAndCircle(&m, &edge, xfA, &circle, xfB);
        break;
    }
    case b2Shape::e_typeCount:
        break;
    }
}

// How far apart a world shape (A) and a circle (B) are, surface to surface, and the way from the
// shape to the circle. The cores are measured (the polygon's skin and the circle's radius taken off
// afterwards), so the way is still known when the surfaces touch.
struct Apart {
    float distance;
    b2Vec2 normal;
    b2Vec2 point; // on the shape's surface
    bool known;
};

Apart Distance(const b2Shape& shape, int child, const b2Transform& xfA, const b2CircleShape& circle,
               const b2Transform& xfB) {
    b2DistanceInput in;
    in.proxyA.Set(&shape, child);
    in.proxyB.Set(&circle, 0);
    in.transformA = xfA;
    in.transformB = xfB;
    in.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    Apart a{out.distance - in.proxyA.m_radius - in.proxyB.m_radius, out.pointB - out.pointA, out.pointA,
            false};
    a.known = a.normal.Normalize() > b2_epsilon;
    a.point += in.proxyA.m_radius * a.normal;
    return a;
}

// The gap between a circle and a shape along `n` (from the shape towards the circle): how far the
// circle's near side stands beyond the shape's farthest point that way.
float GapAlong(const b2Shape& shape, int child, const b2Transform& xf, b2Vec2 centre, float radius,
               b2Vec2 n) {
    b2DistanceProxy proxy;
    proxy.Set(&shape, child);
    const b2Vec2 farthest = b2Mul(xf, proxy.GetVertex(proxy.GetSupport(b2MulT(xf.q, n))));
    return b2Dot(centre - farthest, n) - radius - proxy.m_radius;
}

} // namespace

void ParticleWorldContacts::Meet(const std::vector<PhysicsBody*>& bodies, const ParticleBodies& particles,
                                 const ParticleGrid& grid, const LayerMatrix& layers, float dt) {
    m_maxTravel = 0.0f;
    for (float t : particles.travel) {
        m_maxTravel = std::max(m_maxTravel, t);
    }
    m_maxTravel = std::min(m_maxTravel, b2_maxTranslation);
    GatherOthers(bodies, particles, grid, dt);
    FindCandidates(particles, grid, layers);
    m_touches.clear();
    m_contacts.clear();
    m_nextSides.clear();
    m_sideCursor = 0;
    for (const Candidate& c : m_candidates) {
        Collide(particles, c);
    }
    m_sides.swap(m_nextSides);
}

float ParticleWorldContacts::Reach(const ParticleBodies& particles, size_t p) const {
    // A drop may be carried along by a pin as fast as the pin goes.
    return std::min(particles.travel[p] + kMargin + m_maxOther, b2_maxTranslation);
}

void ParticleWorldContacts::GatherOthers(const std::vector<PhysicsBody*>& bodies,
                                         const ParticleBodies& particles, const ParticleGrid& grid,
                                         float dt) {
    m_others.clear();
    m_maxOther = 0.0f;
    if (grid.empty()) {
        return;
    }
    const b2AABB near =
        Grown(grid.box(), particles.maxBound + std::min(m_maxTravel + kMargin, b2_maxTranslation) + kSlop);
    for (const PhysicsBody* pb : bodies) {
        b2Body* body = pb->body;
        if (!pb->enabled || !body->IsEnabled() || body->GetFixtureList() == nullptr) {
            continue;
        }
        const bool standing = body->GetType() == b2_staticBody;
        const b2Vec2 centre = body->GetWorldCenter();
        const float speed = body->GetLinearVelocity().Length();
        const float turn = std::abs(body->GetAngularVelocity());
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            Collider2D* c = PhysicsWorld::ColliderOf(f);
            if (c == nullptr) {
                continue;
            }
            const b2Shape* shape = f->GetShape();
            for (int child = 0; child < shape->GetChildCount(); ++child) {
                b2AABB box;
                shape->ComputeAABB(&box, body->GetTransform(), child);
                // Its farthest point from the centre it turns about moves fastest.
                const b2Vec2 far = b2Max(b2Abs(box.lowerBound - centre), b2Abs(box.upperBound - centre));
                const float reach =
                    standing ? 0.0f : std::min(dt * (speed + turn * far.Length()), b2_maxTranslation);
                if (!BoxesOverlap(Grown(box, reach), near)) {
                    continue; // nowhere near any particle
                }
                m_others.push_back({f, c, body, c->m_id, child, c->m_layer, f->IsSensor(), box, reach});
                m_maxOther = std::max(m_maxOther, reach);
            }
        }
    }
}

void ParticleWorldContacts::FindCandidates(const ParticleBodies& particles, const ParticleGrid& grid,
                                           const LayerMatrix& layers) {
    m_candidates.clear();
    for (size_t o = 0; o < m_others.size(); ++o) {
        const Other& other = m_others[o];
        const float grow =
            other.reach + std::min(m_maxTravel + kMargin + m_maxOther, b2_maxTranslation) + kSlop;
        grid.ForEachIn(Grown(other.box, grow), [&](int p) {
            const size_t pi = static_cast<size_t>(p);
            const float reach = Reach(particles, pi);
            for (int k = particles.circleStart[pi]; k < particles.circleStart[pi + 1]; ++k) {
                const int i = particles.circleList[static_cast<size_t>(k)];
                const ParticleBodies::Circle& circle = particles.circles[static_cast<size_t>(i)];
                if (!layers.Collide(circle.layer, other.layer)) {
                    continue;
                }
                const b2Vec2 c = particles.centre[static_cast<size_t>(i)];
                const float e = circle.radius + reach + other.reach + kSlop;
                b2AABB mine;
                mine.lowerBound = c - b2Vec2(e, e);
                mine.upperBound = c + b2Vec2(e, e);
                if (BoxesOverlap(mine, other.box)) {
                    m_candidates.push_back(
                        {PairKey(circle.id, other.id), other.child, i, static_cast<int>(o)});
                }
            }
        });
    }
    std::sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.key != b.key ? a.key < b.key : a.child < b.child;
    });
}

const b2Vec2* ParticleWorldContacts::KeptSide(uint64_t key, size_t& cursor) const {
    while (cursor < m_sides.size() && m_sides[cursor].key < key) {
        ++cursor;
    }
    return cursor < m_sides.size() && m_sides[cursor].key == key ? &m_sides[cursor].normal : nullptr;
}

void ParticleWorldContacts::Collide(const ParticleBodies& particles, const Candidate& cand) {
    const Other& o = m_others[static_cast<size_t>(cand.other)];
    const ParticleBodies::Circle& circle = particles.circles[static_cast<size_t>(cand.circle)];
    const int particle = circle.body;
    b2CircleShape shapeB;
    shapeB.m_p = particles.centre[static_cast<size_t>(cand.circle)];
    shapeB.m_radius = circle.radius;
    b2Transform xfB;
    xfB.SetIdentity();
    const b2Transform& xfA = o.body->GetTransform();
    const b2Shape& shape = *o.fixture->GetShape();
    Touch touch{cand.key,     cand.circle, cand.other, circle.sensor || o.sensor,
                {0.0f, 1.0f}, shapeB.m_p,  0.0f,       false};
    if (touch.sensor) {
        const float d = Distance(shape, o.child, xfA, shapeB, xfB).distance;
        if (d < 10.0f * b2_epsilon || d <= kSlop) {
            touch.maybe = d >= 10.0f * b2_epsilon;
            m_touches.push_back(touch);
        }
        return;
    }
    b2Vec2 normal;
    b2Vec2 point;
    float gap = 0.0f;
    b2Manifold m;
    CollideShapes(m, shape, o.child, xfA, shapeB, xfB);
    if (m.pointCount > 0) {
        b2WorldManifold wm;
        wm.Initialize(&m, xfA, shape.m_radius, xfB, circle.radius);
        normal = wm.normal; // from the world's shape towards the particle
        point = wm.points[0];
        gap = wm.separations[0];
        touch.normal = -wm.normal;
        touch.point = point;
        touch.separation = gap;
        m_touches.push_back(touch);
    } else {
        const Apart d = Distance(shape, o.child, xfA, shapeB, xfB);
        if (d.distance <= kSlop) {
            touch.maybe = true;
            m_touches.push_back(touch);
        }
        // Not touching yet, but within reach: a contact that lets it close the gap and no more.
        const float reach = Reach(particles, static_cast<size_t>(particle));
        if (d.distance >= reach + o.reach + kSlop || !d.known) {
            return;
        }
        normal = d.normal;
        point = d.point + 0.5f * d.distance * d.normal;
        gap = d.distance;
    }
    // Pieces of one collider (an edge line's segments) count apart.
    const uint64_t key = PairKey(circle.id, o.id * 64u + static_cast<uint32_t>(o.child) * 2u);
    // A drop whose centre has gone into the shape (pressed in by a moving pin) is still on the side
    // it met it from, though the nearest face is now the far one.
    if (gap < -circle.radius) {
        if (const b2Vec2* kept = KeptSide(key, m_sideCursor);
            kept != nullptr && b2Dot(*kept, normal) < 0.5f) {
            normal = *kept;
            gap = GapAlong(shape, o.child, xfA, shapeB.m_p, circle.radius, normal);
            point = shapeB.m_p - (circle.radius + 0.5f * gap) * normal;
        }
    }
    m_nextSides.push_back({key, normal});
    m_contacts.push_back({key, cand.circle, particle, o.body, normal, point, gap,
                          MixFriction(circle.friction, o.fixture->GetFriction()), -1});
}

} // namespace kast
