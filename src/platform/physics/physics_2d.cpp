/*
 * Answers line, ray, disc and point queries against the current physics world, and passes gravity
 * and layer-collision settings through to it. A query turns away unusable input, has waiting
 * physics objects built, then asks two sources in turn: Box2D's tree, through a callback object,
 * and the particle solver, whose circles the tree does not hold. Each callback object lives for
 * one query, carrying the layer mask in and the result out. Without a current world, queries find
 * nothing and the setters have no effect.
 */
#include "platform/physics/physics_2d.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdint>

namespace kast {

namespace {

constexpr float kLongestCast = 1e5f; // world units; an "infinite" ray stops here

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool InMask(const Collider2D& c, int mask) {
    return LayerMask::Contains(mask, c.gameObject().layer());
}

// The physics of the current world with everything waiting built, or null without a world.
PhysicsWorld* Ready() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (pw != nullptr) {
        pw->FlushPending();
    }
    return pw;
}

// The first collider in the mask whose shape holds a point.
class PointQuery final : public b2QueryCallback {
public:
    PointQuery(Vec2 point, int mask) : m_point(point.x, point.y), m_mask(mask) {}
    Collider2D* found = nullptr;

    void Run(PhysicsWorld& pw) {
        b2AABB box;
        // The tree is searched by box, so the point becomes a tiny square; TestPoint then decides
        // on the shape itself.
        box.lowerBound = m_point - b2Vec2(b2_epsilon, b2_epsilon);
        box.upperBound = m_point + b2Vec2(b2_epsilon, b2_epsilon);
        pw.box2d().QueryAABB(this, box);
        // Particles are asked only when Box2D found nothing, so a Box2D collider wins where both
        // hold the point.
        if (found == nullptr) {
            std::vector<Collider2D*> particles;
            pw.particles().Overlap(m_point, 0.0f, static_cast<uint32_t>(m_mask), 1, particles);
            found = particles.empty() ? nullptr : particles.front();
        }
    }
    bool ReportFixture(b2Fixture* fixture) override {
        Collider2D* c = PhysicsWorld::ColliderOf(fixture);
        // Edge and chain shapes have no inside, so TestPoint is false for them and a point query
        // never finds them.
        if (c != nullptr && InMask(*c, m_mask) && fixture->TestPoint(m_point)) {
            found = c;
            // False ends the search, so the result is the first match in tree order, not the
            // nearest.
            return false;
        }
        return true;
    }

private:
    b2Vec2 m_point;
    int m_mask;
};

// The nearest crossing along a segment.
class ClosestRay final : public b2RayCastCallback {
public:
    explicit ClosestRay(int mask) : m_mask(mask) {}
    Collider2D* found = nullptr;
    b2Vec2 point{0.0f, 0.0f};
    b2Vec2 normal{0.0f, 0.0f};
    float fraction = 1.0f;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float f) override {
        Collider2D* c = PhysicsWorld::ColliderOf(fixture);
        if (c == nullptr || !InMask(*c, m_mask)) {
            // -1 makes Box2D pass over this fixture and leave the ray's length as it was; 0 would
            // end the cast.
            return -1.0f;
        }
        // Overwriting is right because of the clipping: after a hit at 0.6 only nearer ones
        // arrive, so a later one at 0.3 replaces it and the last one written is the nearest.
        found = c;
        point = p;
        normal = n;
        fraction = f;
        return f; // clip: only nearer ones are reported from now on
    }

private:
    int m_mask;
};

// Colliders touching a disc: the first, or all of them once each.
class CircleQuery final : public b2QueryCallback {
public:
    CircleQuery(Vec2 centre, float radius, int mask, std::vector<Collider2D*>* all)
        : m_mask(mask), m_all(all) {
        // The centre is already in world units, so the circle's own transform stays the identity.
        m_circle.m_p.Set(centre.x, centre.y);
        m_circle.m_radius = radius;
        m_xf.SetIdentity();
    }
    Collider2D* found = nullptr;

    void Run(PhysicsWorld& pw) {
        b2AABB box;
        m_circle.ComputeAABB(&box, m_xf, 0);
        pw.box2d().QueryAABB(this, box);
        // Particles are not in Box2D's tree; the particle solver's cells find them.
        if (m_all != nullptr) {
            pw.particles().Overlap(m_circle.m_p, m_circle.m_radius, static_cast<uint32_t>(m_mask), SIZE_MAX,
                                   *m_all);
        } else if (found == nullptr) {
            std::vector<Collider2D*> particles;
            pw.particles().Overlap(m_circle.m_p, m_circle.m_radius, static_cast<uint32_t>(m_mask), 1,
                                   particles);
            found = particles.empty() ? nullptr : particles.front();
        }
    }
    bool ReportFixture(b2Fixture* fixture) override {
        Collider2D* c = PhysicsWorld::ColliderOf(fixture);
        // Overlapping boxes are not enough: a disc of radius 1 at (0, 0) and a square whose corner
        // is at (0.9, 0.9) have overlapping boxes, yet the corner is about 1.27 away.
        if (c == nullptr || !InMask(*c, m_mask) ||
            !b2TestOverlap(&m_circle, 0, fixture->GetShape(), 0, m_xf, fixture->GetBody()->GetTransform())) {
            return true;
        }
        if (m_all == nullptr) {
            found = c;
            return false;
        }
        // Box2D reports each fixture by itself, so a collider with several would otherwise be
        // listed more than once.
        if (std::find(m_all->begin(), m_all->end(), c) == m_all->end()) {
            m_all->push_back(c);
        }
        return true;
    }

private:
    b2CircleShape m_circle;
    b2Transform m_xf;
    int m_mask;
    std::vector<Collider2D*>* m_all;
};

} // namespace

CastHit Physics2D::LineCast(Vec2 from, Vec2 to, int layerMask) {
    if (!Finite(from) || !Finite(to)) {
        log::Warning("physics: line cast with a point that is not a number; no hit");
        return {};
    }
    PhysicsWorld* pw = Ready();
    if (pw == nullptr) {
        return {};
    }
    const Vec2 d = to - from;
    // Box2D's ray cast does not report a circle or polygon the ray starts inside, so the start is
    // tested first. Such a hit faces back along the cast and keeps CastHit's default fraction and
    // distance.
    PointQuery inside(from, layerMask);
    inside.Run(*pw);
    if (inside.found != nullptr) {
        CastHit hit;
        hit.collider = inside.found;
        hit.point = from;
        hit.normal = -d.Normalized();
        return hit;
    }
    const float length = d.Length();
    // Checked after the point test, so a cast without length can still hit what holds its start;
    // Box2D's tree asserts on such a segment.
    if (length < b2_epsilon) {
        return {};
    }
    ClosestRay ray(layerMask);
    pw->box2d().RayCast(&ray, b2Vec2(from.x, from.y), b2Vec2(to.x, to.y));
    // Particles are not in Box2D's tree; the particle solver's cells find them, nearer ones winning.
    ParticleSolver::RayHit particle;
    // The fraction is still 1 if Box2D hit nothing, so particles are sought along the whole
    // segment, otherwise only as far as that hit. On a tie the Box2D collider stays.
    if (pw->particles().RayCast(b2Vec2(from.x, from.y), b2Vec2(to.x, to.y), ray.fraction,
                                static_cast<uint32_t>(layerMask), particle) &&
        (ray.found == nullptr || particle.fraction < ray.fraction)) {
        ray.found = particle.collider;
        ray.point = particle.point;
        ray.normal = particle.normal;
        ray.fraction = particle.fraction;
    }
    if (ray.found == nullptr) {
        return {};
    }
    CastHit hit;
    hit.collider = ray.found;
    hit.point = {ray.point.x, ray.point.y};
    hit.normal = {ray.normal.x, ray.normal.y};
    hit.fraction = ray.fraction;
    hit.distance = ray.fraction * length;
    return hit;
}

CastHit Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    // NaN needs its own test because it compares false with 0. Infinity passes and is cut short
    // below.
    if (std::isnan(distance) || distance < 0.0f) {
        log::Warning("physics: ray cast distance ", distance, " is not usable; no hit");
        return {};
    }
    const Vec2 unit = direction.Normalized();
    // Without the limit, an infinite distance along (1, 0) would give infinity times 0, a NaN that
    // LineCast refuses. The hit's fraction is of the shortened ray: 50 units along an infinite one
    // is 0.0005.
    return LineCast(origin, origin + unit * std::min(distance, kLongestCast), layerMask);
}

Collider2D* Physics2D::OverlapCircle(Vec2 centre, float radius, int layerMask) {
    if (!Finite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        log::Warning("physics: circle overlap of radius ", radius, " is not usable; nothing found");
        return nullptr;
    }
    PhysicsWorld* pw = Ready();
    if (pw == nullptr) {
        return nullptr;
    }
    CircleQuery q(centre, radius, layerMask, nullptr);
    q.Run(*pw);
    return q.found;
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 centre, float radius, int layerMask) {
    std::vector<Collider2D*> out;
    if (!Finite(centre) || !std::isfinite(radius) || radius < 0.0f) {
        log::Warning("physics: circle overlap of radius ", radius, " is not usable; nothing found");
        return out;
    }
    if (PhysicsWorld* pw = Ready()) {
        CircleQuery q(centre, radius, layerMask, &out);
        q.Run(*pw);
    }
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    // Unlike the other queries, this one turns bad input away without a warning.
    if (!Finite(point)) {
        return nullptr;
    }
    PhysicsWorld* pw = Ready();
    if (pw == nullptr) {
        return nullptr;
    }
    PointQuery q(point, layerMask);
    q.Run(*pw);
    return q.found;
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Settings need no bodies built, so the world is taken without flushing what waits.
    if (PhysicsWorld* pw = PhysicsWorld::Current()) {
        pw->IgnoreLayerCollision(a, b, ignore);
    }
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* pw = PhysicsWorld::Current();
    return pw != nullptr && pw->GetIgnoreLayerCollision(a, b);
}

Vec2 Physics2D::gravity() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    // Without a world this default is returned, even after a SetGravity call, since that call had
    // nowhere to store its value.
    return pw != nullptr ? pw->gravity() : Vec2{0.0f, -9.81f};
}

void Physics2D::SetGravity(Vec2 gravity) {
    if (PhysicsWorld* pw = PhysicsWorld::Current()) {
        pw->SetGravity(gravity);
    }
}

} // namespace kast
