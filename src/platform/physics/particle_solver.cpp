#include "platform/physics/particle_solver.h"

#include "platform/physics/collider_2d.h"
#include "platform/physics/contact_queue.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <box2d/b2_distance.h>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace kast {

namespace {

constexpr size_t kApart = 16;          // contacts solved side by side
constexpr float kSlop = 0.005f;        // overlap left alone, as Box2D's own linear slop
constexpr float kBaumgarte = 0.2f;     // share of a deeper overlap pushed out per step
constexpr float kMaxPush = 1.0f;       // fastest such push, world units per second
constexpr float kMaxReach = 0.03f;     // farthest a particle is looked ahead for another one in a step
constexpr float kMaxWorldReach = 0.3f; // and for the world's colliders, which may be thin
constexpr int kMaxCellsPerSide = 256;

PhysicsBody* RecordOf(b2Body* body) {
    return reinterpret_cast<PhysicsBody*>(body->GetUserData().pointer);
}

float MixFriction(float a, float b) {
    return std::sqrt(a * b); // as Box2D mixes two surfaces
}

// A contact only pushes. A max rather than a branch, which would be guessed wrong half the time.
float Positive(float x) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(x), _mm_setzero_ps()));
#else
    return std::fmax(x, 0.0f);
#endif
}

uint64_t PairKey(uint32_t lo, uint32_t hi) {
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

bool BoxesOverlap(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
           a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

// Box2D's own manifold of a world shape (A) and a particle's circle (B); no points unless they
// touch (within the polygon skin).
void Collide(b2Manifold& m, const b2Shape& shape, int child, const b2Transform& xfA,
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

// Surface distance of a world shape (A) and a particle's circle (B), with the closest points.
b2DistanceOutput Distance(const b2Shape& shape, int child, const b2Transform& xfA,
                          const b2CircleShape& circle, const b2Transform& xfB) {
    b2DistanceInput in;
    in.proxyA.Set(&shape, child);
    in.proxyB.Set(&circle, 0);
    in.transformA = xfA;
    in.transformB = xfB;
    in.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    return out;
}

// Places items 0..n-1 by bucket (key(i) in 0..buckets-1), each bucket's in item order: bucket b
// holds placed[start[b]] to placed[start[b + 1] - 1].
template <class Key>
void PlaceByBucket(size_t buckets, size_t n, Key&& key, std::vector<int>& start, std::vector<int>& placed,
                   std::vector<int>& fill) {
    start.assign(buckets + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        ++start[static_cast<size_t>(key(i)) + 1];
    }
    for (size_t b = 1; b < start.size(); ++b) {
        start[b] += start[b - 1];
    }
    placed.resize(n);
    fill.assign(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        placed[static_cast<size_t>(fill[static_cast<size_t>(key(i))]++)] = static_cast<int>(i);
    }
}

} // namespace

struct ParticleSolver::Shape {
    b2Fixture* fixture;
    Collider2D* collider;
    b2Body* body;
    uint32_t id;
    int bodyIndex; // in m_held, and so in m_bodies while solving
    int layer;
    b2Vec2 centre;
    float radius;
    float reach; // how far it may travel this step
    float friction;
    float rootFriction; // friction mixes as the product of the two roots
    int group;          // the body's circles, which share one place in the cells
    bool sensor;
    const b2CircleShape& circle() const { return *static_cast<const b2CircleShape*>(fixture->GetShape()); }
};

// A fixture (or one child of a chain) of a body that Box2D steps.
struct ParticleSolver::Other {
    b2Fixture* fixture;
    Collider2D* collider;
    b2Body* body;
    uint32_t id;
    int child;
    int layer;
    bool sensor;
    b2AABB box;
    float reach;
    struct Span {
        int x0, y0, x1, y1;
    } cells; // the cells it is sorted into
};

struct ParticleSolver::Body {
    b2Body* body;
    PhysicsBody* record;
    b2Vec2 centre; // of mass
    float invMass;
    float invInertia;
    float pushInvMass; // only particles are pushed out of overlaps; the world's bodies stand
    bool held;         // a particle, moved here rather than by Box2D
    bool pushed;       // an impulse changed it
};

struct ParticleSolver::Constraint {
    int a;
    int b;
    b2Vec2 normal; // from b towards a
    b2Vec2 ra;     // contact point from each body's centre of mass
    b2Vec2 rb;
    float normalMass;
    float tangentMass;
    float target; // normal speed a must at least have away from b: minus the gap per step
    float push;   // the speed an overlap is pushed apart at, apart from the bodies' own velocity
    float pushMass;
    float friction;
    float normalImpulse;
    float tangentImpulse;
    bool world;   // with the world's colliders rather than another particle
    uint64_t key; // the pair, for warm starting
};

// Shapes sorted into square cells over their bounding box; a pair closer than one cell is always
// in neighbouring cells. A very spread-out set gets bigger cells rather than a huge grid.
struct ParticleSolver::Cells {
    // A shape's place, copied out in cell order so that a cell's shapes are read together.
    struct Point {
        b2Vec2 centre;
        float radius;
        float reach;
    };
    float size = 1.0f;
    float x0 = 0.0f;
    float y0 = 0.0f;
    int nx = 1;
    int ny = 1;
    std::vector<int> start;
    std::vector<int> cellOf;
    std::vector<int> fill;
    std::vector<int> placed;
    std::vector<Point> points;

    void Build(const std::vector<Shape>& shapes, float cell) {
        float x1 = -1e30f;
        float y1 = -1e30f;
        x0 = 1e30f;
        y0 = 1e30f;
        for (const Shape& s : shapes) {
            x0 = std::min(x0, s.centre.x);
            y0 = std::min(y0, s.centre.y);
            x1 = std::max(x1, s.centre.x);
            y1 = std::max(y1, s.centre.y);
        }
        const float extent = std::max(x1 - x0, y1 - y0);
        size = std::max(cell, extent / static_cast<float>(kMaxCellsPerSide - 1));
        nx = static_cast<int>((x1 - x0) / size) + 1;
        ny = static_cast<int>((y1 - y0) / size) + 1;
        cellOf.resize(shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            cellOf[i] = CellX(shapes[i].centre.x) + CellY(shapes[i].centre.y) * nx;
        }
        PlaceByBucket(
            static_cast<size_t>(nx * ny), shapes.size(), [this](size_t i) { return cellOf[i]; }, start,
            placed, fill);
        points.resize(shapes.size());
        for (size_t k = 0; k < placed.size(); ++k) {
            const Shape& s = shapes[static_cast<size_t>(placed[k])];
            points[k] = {s.centre, s.radius, s.reach};
        }
    }
    int CellX(float x) const { return std::clamp(static_cast<int>((x - x0) / size), 0, nx - 1); }
    int CellY(float y) const { return std::clamp(static_cast<int>((y - y0) / size), 0, ny - 1); }
};

// ---- gathering ------------------------------------------------------------------------------

void ParticleSolver::Gather(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, uint64_t epoch) {
    if (epoch == m_epoch) {
        return;
    }
    m_epoch = epoch;
    size_t groups = 0;
    size_t groupOf = 0; // the body whose group was made last, by its place in m_held
    m_held.clear();
    m_all.clear();
    for (const auto& up : bodies) {
        PhysicsBody& pb = *up;
        if (!pb.held) {
            continue;
        }
        m_held.push_back(&pb);
        b2Body* body = pb.body;
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            Collider2D* c = PhysicsWorld::ColliderOf(f);
            if (f->GetType() != b2Shape::e_circle || c == nullptr) {
                continue;
            }
            Shape& s = m_all.emplace_back();
            s.fixture = f;
            s.collider = c;
            s.body = body;
            s.id = c->m_id;
            s.bodyIndex = static_cast<int>(m_held.size()) - 1;
            s.layer = c->m_layer;
            s.radius = s.circle().m_radius;
            s.sensor = f->IsSensor();
            s.friction = f->GetFriction();
            s.rootFriction = std::sqrt(std::max(s.friction, 0.0f));
            if (groupOf != m_held.size()) {
                groupOf = m_held.size(); // the body's first circle
                ++groups;
            }
            s.group = static_cast<int>(groups) - 1;
        }
    }
    auto byId = [](const Shape& a, const Shape& b) { return a.id < b.id; };
    std::sort(m_all.begin(), m_all.end(), byId);
    // The circles of each body (s.group, numbered as the bodies were met).
    PlaceByBucket(
        groups, m_all.size(), [this](size_t i) { return m_all[i].group; }, m_groupStart, m_groupShapes,
        m_fill);
    m_groups.resize(groups);
    for (size_t g = 0; g < groups; ++g) {
        m_groups[g] = m_all[static_cast<size_t>(m_groupShapes[static_cast<size_t>(m_groupStart[g])])];
    }
}

void ParticleSolver::Refresh(std::vector<Shape>& shapes, float dt) {
    for (Shape& s : shapes) {
        s.centre = s.body->GetWorldPoint(s.circle().m_p);
        s.layer = s.collider->m_layer; // petrified matter changes layer and surface
        if (const float friction = s.fixture->GetFriction(); friction != s.friction) {
            s.friction = friction;
            s.rootFriction = std::sqrt(std::max(friction, 0.0f));
        }
        s.reach = std::min(s.body->GetLinearVelocity().Length() * dt, kMaxReach);
    }
}

void ParticleSolver::GatherOthers(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, float dt,
                                  float radius, float reach) {
    m_others.clear();
    const Cells& cells = *m_cells;
    m_otherStart.assign(static_cast<size_t>(cells.nx * cells.ny + 1), 0);
    m_otherItems.clear();
    // Each fixture goes into every cell from which a particle could reach it.
    for (const auto& up : bodies) {
        const PhysicsBody& pb = *up;
        b2Body* body = pb.body;
        if (pb.held || !pb.enabled || !body->IsEnabled() || body->GetFixtureList() == nullptr) {
            continue;
        }
        const float own = body->GetType() == b2_staticBody
                              ? 0.0f
                              : std::min(body->GetLinearVelocity().Length() * dt, kMaxWorldReach);
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            Collider2D* c = PhysicsWorld::ColliderOf(f);
            if (c == nullptr) {
                continue;
            }
            const b2Shape* shape = f->GetShape();
            for (int child = 0; child < shape->GetChildCount(); ++child) {
                b2AABB box;
                shape->ComputeAABB(&box, body->GetTransform(), child);
                const float e = radius + reach + own + kSlop;
                const int cx0 = static_cast<int>(std::floor((box.lowerBound.x - e - cells.x0) / cells.size));
                const int cx1 = static_cast<int>(std::floor((box.upperBound.x + e - cells.x0) / cells.size));
                const int cy0 = static_cast<int>(std::floor((box.lowerBound.y - e - cells.y0) / cells.size));
                const int cy1 = static_cast<int>(std::floor((box.upperBound.y + e - cells.y0) / cells.size));
                if (cx1 < 0 || cy1 < 0 || cx0 >= cells.nx || cy0 >= cells.ny) {
                    continue; // nowhere near any particle
                }
                Other& o = m_others.emplace_back();
                o.fixture = f;
                o.collider = c;
                o.body = body;
                o.id = c->m_id;
                o.child = child;
                o.layer = c->m_layer;
                o.sensor = f->IsSensor();
                o.box = box;
                o.reach = own;
                o.cells = {std::max(cx0, 0), std::max(cy0, 0), std::min(cx1, cells.nx - 1),
                           std::min(cy1, cells.ny - 1)};
                for (int y = o.cells.y0; y <= o.cells.y1; ++y) {
                    for (int x = o.cells.x0; x <= o.cells.x1; ++x) {
                        ++m_otherStart[static_cast<size_t>(x + y * cells.nx + 1)];
                    }
                }
            }
        }
    }
    for (size_t c = 1; c < m_otherStart.size(); ++c) {
        m_otherStart[c] += m_otherStart[c - 1];
    }
    m_otherItems.resize(static_cast<size_t>(m_otherStart.back()));
    m_fill.assign(m_otherStart.begin(), m_otherStart.end() - 1);
    for (size_t i = 0; i < m_others.size(); ++i) {
        const Other::Span& span = m_others[i].cells;
        for (int y = span.y0; y <= span.y1; ++y) {
            for (int x = span.x0; x <= span.x1; ++x) {
                m_otherItems[static_cast<size_t>(m_fill[static_cast<size_t>(x + y * cells.nx)]++)] =
                    static_cast<int>(i);
            }
        }
    }
}

int ParticleSolver::BodyIndex(b2Body* body, float dt) {
    PhysicsBody* pb = RecordOf(body);
    if (pb != nullptr && pb->solverIndex >= 0) {
        return pb->solverIndex;
    }
    Body& b = m_bodies.emplace_back();
    b.body = body;
    b.record = pb;
    b.centre = body->GetWorldCenter();
    b.held = pb != nullptr && pb->held;
    b.pushed = false;
    b.invMass = 0.0f;
    b.invInertia = 0.0f;
    // The velocity at the end of the step, as solved so far (m_v, m_w).
    b2Vec2 v = body->GetLinearVelocity();
    float w = body->GetAngularVelocity();
    const bool frozen = pb != nullptr && (pb->freezeX || pb->freezeY);
    if (body->GetType() == b2_dynamicBody && !frozen) {
        const float mass = body->GetMass();
        b.invMass = mass > 0.0f ? 1.0f / mass : 0.0f;
        const b2Vec2 lc = body->GetLocalCenter();
        const float inertia = body->GetInertia() - mass * b2Dot(lc, lc);
        b.invInertia = !body->IsFixedRotation() && inertia > 0.0f ? 1.0f / inertia : 0.0f;
        if (b.held || body->IsAwake()) {
            // Where the integration takes it before contacts are solved, as Box2D's does.
            v += dt * body->GetGravityScale() * m_gravity;
            v *= 1.0f / (1.0f + dt * body->GetLinearDamping());
            w *= 1.0f / (1.0f + dt * body->GetAngularDamping());
        } else {
            v.SetZero(); // asleep: at rest until something pushes it
            w = 0.0f;
        }
    } else if (body->GetType() == b2_staticBody) {
        v.SetZero();
        w = 0.0f;
    }
    m_v.push_back(v);
    m_w.push_back(w);
    m_push.push_back({0.0f, 0.0f});
    b.pushInvMass = b.held ? b.invMass : 0.0f;
    const int index = static_cast<int>(m_bodies.size()) - 1;
    if (pb != nullptr) {
        pb->solverIndex = index;
    }
    return index;
}

// ---- constraints ----------------------------------------------------------------------------

// The contact's masses along its normal and tangent at `point`, how fast it may close or must
// open, and its push out of an overlap. Bodies that do not spin meet along the normal alone.
void ParticleSolver::Prepare(Constraint& c, const Body& a, const Body& b, b2Vec2 point, float gap,
                             float friction, float dt) {
    c.normalImpulse = 0.0f;
    c.tangentImpulse = 0.0f;
    c.friction = friction;
    if (a.invInertia == 0.0f && b.invInertia == 0.0f) {
        const float k = a.invMass + b.invMass;
        c.normalMass = c.tangentMass = k > 0.0f ? 1.0f / k : 0.0f;
        c.ra.SetZero();
        c.rb.SetZero();
    } else {
        c.ra = point - a.centre;
        c.rb = point - b.centre;
        const b2Vec2 tangent = b2Cross(c.normal, 1.0f);
        const float rna = b2Cross(c.ra, c.normal);
        const float rnb = b2Cross(c.rb, c.normal);
        const float rta = b2Cross(c.ra, tangent);
        const float rtb = b2Cross(c.rb, tangent);
        const float kn = a.invMass + b.invMass + a.invInertia * rna * rna + b.invInertia * rnb * rnb;
        const float kt = a.invMass + b.invMass + a.invInertia * rta * rta + b.invInertia * rtb * rtb;
        c.normalMass = kn > 0.0f ? 1.0f / kn : 0.0f;
        c.tangentMass = kt > 0.0f ? 1.0f / kt : 0.0f;
    }
    c.target = gap > 0.0f ? -gap / dt : 0.0f; // may close the gap this step, no more
    c.push = gap < -kSlop ? std::min(kBaumgarte * (-gap - kSlop) / dt, kMaxPush) : 0.0f;
    const float pushInvMass = a.pushInvMass + b.pushInvMass;
    c.pushMass = pushInvMass > 0.0f ? 1.0f / pushInvMass : 0.0f;
}

namespace {

void Apply(b2Vec2 impulse, b2Vec2 ra, b2Vec2 rb, b2Vec2& va, float& wa, float invMassA, float invInertiaA,
           b2Vec2& vb, float& wb, float invMassB, float invInertiaB) {
    va += invMassA * impulse;
    wa += invInertiaA * b2Cross(ra, impulse);
    vb -= invMassB * impulse;
    wb -= invInertiaB * b2Cross(rb, impulse);
}

} // namespace

void ParticleSolver::FindNearGroups(float radius, float reach) {
    Cells& cells = *m_cells;
    cells.Build(m_groups, 2.0f * (radius + reach) + kSlop);
    const Cells::Point* points = cells.points.data();
    const int* index = cells.placed.data();
    // Each pair once: a cell against itself and the four neighbours ahead of it. A pair is
    // written down whether it is near or not and kept only if it is, which costs less than
    // guessing wrong about it.
    size_t count = 0;
    auto consider = [&](int k, int m) {
        const Cells::Point& a = points[k];
        const Cells::Point& b = points[m];
        const float limit = a.radius + b.radius + a.reach + b.reach + kSlop;
        m_pairs[count] = {index[k], index[m]};
        count += b2DistanceSquared(a.centre, b.centre) < limit * limit ? 1 : 0;
    };
    for (int cy = 0; cy < cells.ny; ++cy) {
        for (int cx = 0; cx < cells.nx; ++cx) {
            const int c = cx + cy * cells.nx;
            const int begin = cells.start[static_cast<size_t>(c)];
            const int end = cells.start[static_cast<size_t>(c + 1)];
            if (begin == end) {
                continue;
            }
            // The rest of this cell and the next one in the row, which follows it in the list.
            const int rowEnd = cells.start[static_cast<size_t>(cx + 1 < cells.nx ? c + 2 : c + 1)];
            // The three cells above, side by side in the list.
            const int up = c + cells.nx;
            const bool top = cy + 1 == cells.ny;
            const int upBegin = top ? 0 : cells.start[static_cast<size_t>(cx > 0 ? up - 1 : up)];
            const int upEnd = top ? 0 : cells.start[static_cast<size_t>(cx + 1 < cells.nx ? up + 2 : up + 1)];
            const size_t most = static_cast<size_t>((end - begin) * (rowEnd - begin + upEnd - upBegin));
            if (m_pairs.size() < count + most) {
                m_pairs.resize(2 * (count + most));
            }
            for (int k = begin; k < end; ++k) {
                for (int m = k + 1; m < rowEnd; ++m) {
                    consider(k, m);
                }
                for (int m = upBegin; m < upEnd; ++m) {
                    consider(k, m);
                }
            }
        }
    }
    m_pairs.resize(count);
}

// Pairs of shapes (first below second) in shape order, which is id order, so that the keys come
// out sorted: counted by the first shape, then each shape's few sorted by the second.
void ParticleSolver::SortPairs(const std::vector<std::pair<int, int>>& found, size_t count,
                               std::vector<std::pair<int, int>>& out) {
    PlaceByBucket(
        count, found.size(), [&found](size_t i) { return found[i].first; }, m_pairStart, m_placed, m_fill);
    out.resize(found.size());
    for (size_t k = 0; k < m_placed.size(); ++k) {
        out[k] = found[static_cast<size_t>(m_placed[k])];
    }
    for (size_t i = 0; i + 1 < m_pairStart.size(); ++i) {
        // A shape has a handful of pairs at most: insertion sort.
        std::pair<int, int>* first = out.data() + m_pairStart[i];
        std::pair<int, int>* last = out.data() + m_pairStart[i + 1];
        if (last - first < 2) {
            continue; // nothing to sort (and no element past `first` to point at)
        }
        for (std::pair<int, int>* p = first + 1; p < last; ++p) {
            const std::pair<int, int> v = *p;
            std::pair<int, int>* q = p;
            for (; q > first && (q - 1)->second > v.second; --q) {
                *q = *(q - 1);
            }
            *q = v;
        }
    }
}

template <class Visit>
void ParticleSolver::ForEachOther(const Shape& s, int point, const LayerMatrix& layers, Visit&& visit) {
    const int cell = m_cells->cellOf[static_cast<size_t>(point)];
    for (int k = m_otherStart[static_cast<size_t>(cell)]; k < m_otherStart[static_cast<size_t>(cell + 1)];
         ++k) {
        const Other& o = m_others[static_cast<size_t>(m_otherItems[static_cast<size_t>(k)])];
        if (!layers.Collide(s.layer, o.layer)) {
            continue;
        }
        const float e = s.radius + s.reach + o.reach + kSlop;
        b2AABB mine;
        mine.lowerBound = s.centre - b2Vec2(e, e);
        mine.upperBound = s.centre + b2Vec2(e, e);
        if (BoxesOverlap(mine, o.box)) {
            visit(o);
        }
    }
}

void ParticleSolver::AddParticlePairs(float dt) {
    {
        for (const auto& [i, j] : m_pairs) {
            const Shape& si = m_shapes[static_cast<size_t>(i)];
            const Shape& sj = m_shapes[static_cast<size_t>(j)];
            const Body& a = m_bodies[static_cast<size_t>(si.bodyIndex)];
            const Body& b = m_bodies[static_cast<size_t>(sj.bodyIndex)];
            b2Vec2 d = si.centre - sj.centre;
            const float length = d.Normalize();
            if (length < b2_epsilon) {
                d.Set(0.0f, 1.0f);
            }
            const float gap = length - si.radius - sj.radius;
            Constraint& c = m_constraints.emplace_back();
            c.a = si.bodyIndex;
            c.b = sj.bodyIndex;
            c.normal = d;
            c.world = false;
            c.key = PairKey(si.id, sj.id);
            const bool spin = a.invInertia != 0.0f || b.invInertia != 0.0f;
            Prepare(c, a, b, sj.centre + (sj.radius + 0.5f * gap) * d, gap,
                    spin ? MixFriction(si.friction, sj.friction) : si.rootFriction * sj.rootFriction, dt);
        }
    }
}

struct ParticleSolver::WorldTouch {
    uint64_t key;
    const Shape* shape;
    const Other* other;
    bool sensor;
    b2Vec2 normal; // from the particle towards the other
    b2Vec2 point;
    float separation;
};

// Here, once every part of the solver is a whole type.
ParticleSolver::ParticleSolver() : m_cells(std::make_unique<Cells>()) {}
ParticleSolver::~ParticleSolver() = default;

// One look at each particle's circle and each world collider near it serves both the messages and
// the solve: what touches now (m_worldTouches, triggers on either side included) and the solid
// contacts, with speculative ones for what may touch within the step.
void ParticleSolver::MeetWorld(const LayerMatrix& layers, float dt) {
    for (const Shape& s : m_shapes) {
        const size_t first = m_constraints.size();
        ForEachOther(s, s.group, layers, [&](const Other& o) {
            const uint64_t key = PairKey(s.id, o.id);
            const b2Transform& xfA = o.body->GetTransform();
            const b2Transform& xfB = s.body->GetTransform();
            const b2Shape& shape = *o.fixture->GetShape();
            const bool sensor = s.sensor || o.sensor;
            WorldTouch touch{key, &s, &o, sensor, {0.0f, 1.0f}, s.centre, 0.0f};
            bool touching = false;
            b2Vec2 normals[2];
            b2Vec2 points[2];
            float gaps[2];
            int count = 0;
            if (sensor) {
                touching = b2TestOverlap(&shape, o.child, &s.circle(), 0, xfA, xfB);
            } else {
                b2Manifold m;
                Collide(m, shape, o.child, xfA, s.circle(), xfB);
                if (m.pointCount > 0) {
                    b2WorldManifold wm;
                    wm.Initialize(&m, xfA, shape.m_radius, xfB, s.circle().m_radius);
                    touching = true;
                    touch.normal = -wm.normal;
                    touch.point = wm.points[0];
                    touch.separation = wm.separations[0];
                    count = m.pointCount;
                    for (int k = 0; k < count; ++k) {
                        normals[k] = wm.normal; // from the world's shape towards the particle
                        points[k] = wm.points[k];
                        gaps[k] = wm.separations[k];
                    }
                } else if (s.reach + o.reach > 0.001f) {
                    // Not touching yet, but moving: a contact that lets it close the gap and no
                    // more, so that a fast drop cannot pass through a thin pin.
                    const b2DistanceOutput d = Distance(shape, o.child, xfA, s.circle(), xfB);
                    b2Vec2 n = d.pointB - d.pointA;
                    if (d.distance > 0.0f && d.distance < s.reach + o.reach + kSlop &&
                        n.Normalize() > b2_epsilon) {
                        normals[0] = n;
                        points[0] = 0.5f * (d.pointA + d.pointB);
                        gaps[0] = d.distance;
                        count = 1;
                    }
                }
            }
            if (touching) {
                m_worldTouches.push_back(touch);
            } else {
                // As between drops: what touched stays touching until it is a slop apart.
                auto it = std::lower_bound(m_worldTouching.begin(), m_worldTouching.end(),
                                           WorldPair{key, nullptr, nullptr});
                if (it != m_worldTouching.end() && it->key == key &&
                    Distance(shape, o.child, xfA, s.circle(), xfB).distance <= kSlop) {
                    m_worldTouches.push_back(touch);
                }
            }
            if (count == 0) {
                return;
            }
            const int oi = BodyIndex(o.body, dt);
            for (int k = 0; k < count; ++k) {
                const Body& a = m_bodies[static_cast<size_t>(s.bodyIndex)];
                const Body& b = m_bodies[static_cast<size_t>(oi)];
                Constraint& c = m_constraints.emplace_back();
                c.a = s.bodyIndex;
                c.b = oi;
                c.normal = normals[k];
                c.world = true;
                // Pieces of one collider (an edge line's segments) count apart.
                c.key = PairKey(s.id,
                                o.id * 64u + static_cast<uint32_t>(o.child) * 2u + static_cast<uint32_t>(k));
                Prepare(c, a, b, points[k], gaps[k],
                        MixFriction(s.fixture->GetFriction(), o.fixture->GetFriction()), dt);
            }
        });
        std::sort(m_constraints.begin() + static_cast<std::ptrdiff_t>(first), m_constraints.end(),
                  [](const Constraint& a, const Constraint& b) { return a.key < b.key; });
    }
}

// ---- solving --------------------------------------------------------------------------------

void ParticleSolver::WarmStart() {
    // Particle pairs and world contacts each come in key order, as they were kept.
    size_t cursor[2] = {0, 0};
    for (Constraint& c : m_constraints) {
        const std::vector<Impulse>& kept = m_impulses[c.world ? 1 : 0];
        size_t& k = cursor[c.world ? 1 : 0];
        while (k < kept.size() && kept[k].key < c.key) {
            ++k;
        }
        if (k == kept.size() || kept[k].key != c.key) {
            continue;
        }
        c.normalImpulse = kept[k].normal;
        c.tangentImpulse =
            std::clamp(kept[k].tangent, -c.friction * c.normalImpulse, c.friction * c.normalImpulse);
        Body& a = m_bodies[static_cast<size_t>(c.a)];
        Body& b = m_bodies[static_cast<size_t>(c.b)];
        const b2Vec2 p = c.normalImpulse * c.normal + c.tangentImpulse * b2Cross(c.normal, 1.0f);
        Apply(p, c.ra, c.rb, m_v[static_cast<size_t>(c.a)], m_w[static_cast<size_t>(c.a)], a.invMass,
              a.invInertia, m_v[static_cast<size_t>(c.b)], m_w[static_cast<size_t>(c.b)], b.invMass,
              b.invInertia);
    }
}

// Most contacts are between bodies that do not spin: those are solved from compact copies, the
// frictionless ones apart from the rubbing ones, and the rest (gems roll) in full.
void ParticleSolver::Sort() {
    m_full.clear();
    m_overlaps.clear();
    // The world's contacts first: a pile's support comes up from the floor.
    const int count = static_cast<int>(m_constraints.size());
    int firstWorld = count;
    while (firstWorld > 0 && m_constraints[static_cast<size_t>(firstWorld - 1)].world) {
        --firstWorld;
    }
    auto inOrder = [&](int n) { return n < count - firstWorld ? firstWorld + n : n - (count - firstWorld); };
    enum Kind : uint8_t { kPlain, kRub, kFull };
    m_kinds.resize(static_cast<size_t>(count));
    size_t sizes[2] = {0, 0};
    for (int n = 0; n < count; ++n) {
        const int i = inOrder(n);
        const Constraint& c = m_constraints[static_cast<size_t>(i)];
        if (c.push != 0.0f) {
            m_overlaps.push_back({c.a, c.b, c.normal, m_bodies[static_cast<size_t>(c.a)].pushInvMass,
                                  m_bodies[static_cast<size_t>(c.b)].pushInvMass, c.pushMass, c.push, 0.0f});
        }
        const Body& a = m_bodies[static_cast<size_t>(c.a)];
        const Body& b = m_bodies[static_cast<size_t>(c.b)];
        Kind kind = c.friction == 0.0f ? kPlain : kRub;
        if (a.invInertia != 0.0f || b.invInertia != 0.0f) {
            kind = kFull;
            m_full.push_back(i);
        } else {
            ++sizes[kind];
        }
        m_kinds[static_cast<size_t>(n)] = kind;
    }
    // Neighbouring contacts share a body, and each would wait for the one before to write it:
    // they are solved sixteen apart, and laid out in that order so that the solve reads them
    // straight through. The k-th of a list goes to the run k % 16, at k / 16 along it.
    std::vector<Linear>* lists[2] = {&m_plain, &m_rub};
    size_t runs[2][kApart];
    for (int kind = 0; kind < 2; ++kind) {
        lists[kind]->resize(sizes[kind]);
        size_t at = 0;
        for (size_t run = 0; run < kApart; ++run) {
            runs[kind][run] = at;
            at += sizes[kind] > run ? (sizes[kind] - run + kApart - 1) / kApart : 0;
        }
    }
    size_t placed[2] = {0, 0};
    for (int n = 0; n < count; ++n) {
        const int kind = m_kinds[static_cast<size_t>(n)];
        if (kind == kFull) {
            continue;
        }
        const int i = inOrder(n);
        const Constraint& c = m_constraints[static_cast<size_t>(i)];
        const Body& a = m_bodies[static_cast<size_t>(c.a)];
        const Body& b = m_bodies[static_cast<size_t>(c.b)];
        const size_t k = placed[kind]++;
        (*lists[kind])[runs[kind][k % kApart] + k / kApart] = {
            c.a,           c.b,      c.normal,   a.invMass,       b.invMass,        c.normalMass,
            c.tangentMass, c.target, c.friction, c.normalImpulse, c.tangentImpulse, i};
    }
}

void ParticleSolver::Iterate() {
    // Everything is read into locals first: the compiler cannot know that writing a velocity
    // leaves the contact alone.
    b2Vec2* __restrict v = m_v.data();
    for (Linear& c : m_plain) {
        const b2Vec2 n = c.normal;
        b2Vec2 va = v[c.a];
        b2Vec2 vb = v[c.b];
        const float old = c.normalImpulse;
        const float impulse = Positive(old - c.normalMass * (b2Dot(va - vb, n) - c.target));
        const float dn = impulse - old;
        c.normalImpulse = impulse;
        va += (c.invMassA * dn) * n;
        vb -= (c.invMassB * dn) * n;
        v[c.a] = va;
        v[c.b] = vb;
    }
    for (Linear& c : m_rub) {
        // Friction first, bounded by what the normal impulse carries, as Box2D does.
        const b2Vec2 n = c.normal;
        const b2Vec2 tangent = b2Cross(n, 1.0f);
        const float imA = c.invMassA;
        const float imB = c.invMassB;
        b2Vec2 va = v[c.a];
        b2Vec2 vb = v[c.b];
        const float maxFriction = c.friction * c.normalImpulse;
        const float oldT = c.tangentImpulse;
        const float tangentImpulse =
            std::clamp(oldT - c.tangentMass * b2Dot(va - vb, tangent), -maxFriction, maxFriction);
        const float dt = tangentImpulse - oldT;
        va += (imA * dt) * tangent;
        vb -= (imB * dt) * tangent;
        const float oldN = c.normalImpulse;
        const float normalImpulse = Positive(oldN - c.normalMass * (b2Dot(va - vb, n) - c.target));
        const float dn = normalImpulse - oldN;
        va += (imA * dn) * n;
        vb -= (imB * dn) * n;
        c.tangentImpulse = tangentImpulse;
        c.normalImpulse = normalImpulse;
        v[c.a] = va;
        v[c.b] = vb;
    }
    float* w = m_w.data();
    for (int i : m_full) {
        Constraint& c = m_constraints[static_cast<size_t>(i)];
        const Body& a = m_bodies[static_cast<size_t>(c.a)];
        const Body& b = m_bodies[static_cast<size_t>(c.b)];
        b2Vec2& va = v[c.a];
        b2Vec2& vb = v[c.b];
        float& wa = w[c.a];
        float& wb = w[c.b];
        const b2Vec2 tangent = b2Cross(c.normal, 1.0f);
        b2Vec2 dv = va + b2Cross(wa, c.ra) - vb - b2Cross(wb, c.rb);
        const float maxFriction = c.friction * c.normalImpulse;
        const float tangentImpulse =
            std::clamp(c.tangentImpulse - c.tangentMass * b2Dot(dv, tangent), -maxFriction, maxFriction);
        const float dt = tangentImpulse - c.tangentImpulse;
        c.tangentImpulse = tangentImpulse;
        dv = va + b2Cross(wa, c.ra) - vb - b2Cross(wb, c.rb);
        const float normalImpulse =
            std::max(c.normalImpulse - c.normalMass * (b2Dot(dv, c.normal) - c.target), 0.0f);
        const float dn = normalImpulse - c.normalImpulse;
        c.normalImpulse = normalImpulse;
        Apply(dn * c.normal + dt * tangent, c.ra, c.rb, va, wa, a.invMass, a.invInertia, vb, wb, b.invMass,
              b.invInertia);
    }
}

void ParticleSolver::Unsort() {
    for (const std::vector<Linear>* list : {&m_plain, &m_rub}) {
        for (const Linear& l : *list) {
            Constraint& c = m_constraints[static_cast<size_t>(l.source)];
            c.normalImpulse = l.normalImpulse;
            c.tangentImpulse = l.tangentImpulse;
        }
    }
}

// Overlaps are pushed apart by a velocity of their own, which only moves the particles this step
// and never becomes motion: a pile does not bounce.
void ParticleSolver::PushApart() {
    b2Vec2* __restrict push = m_push.data();
    for (Overlap& o : m_overlaps) {
        b2Vec2 pa = push[o.a];
        b2Vec2 pb = push[o.b];
        const float vn = b2Dot(pa - pb, o.normal);
        const float impulse = std::max(o.impulse - o.mass * (vn - o.speed), 0.0f);
        const float dn = impulse - o.impulse;
        o.impulse = impulse;
        pa += (o.invMassA * dn) * o.normal;
        pb -= (o.invMassB * dn) * o.normal;
        push[o.a] = pa;
        push[o.b] = pb;
    }
}

void ParticleSolver::Finish(float dt) {
    m_impulses[0].clear();
    m_impulses[1].clear();
    for (const Constraint& c : m_constraints) {
        m_impulses[c.world ? 1 : 0].push_back({c.key, c.normalImpulse, c.tangentImpulse});
        if (c.normalImpulse != 0.0f || c.tangentImpulse != 0.0f) {
            m_bodies[static_cast<size_t>(c.b)].pushed = true; // only the world's bodies need to know
        }
    }
    for (Body& b : m_bodies) {
        if (b.record != nullptr) {
            b.record->solverIndex = -1;
        }
        b2Body* body = b.body;
        if (b.held) {
            // The particle moves here, as Box2D would have moved it, and as far at most.
            const b2Vec2 v = m_v[static_cast<size_t>(&b - m_bodies.data())];
            const float w = m_w[static_cast<size_t>(&b - m_bodies.data())];
            b2Vec2 move = dt * (v + m_push[static_cast<size_t>(&b - m_bodies.data())]);
            if (const float length = move.Length(); length > b2_maxTranslation) {
                move *= b2_maxTranslation / length;
            }
            const float turn = std::clamp(dt * w, -b2_maxRotation, b2_maxRotation);
            body->SetTransform(body->GetPosition() + move,
                               body->GetAngle() + (b.invInertia > 0.0f ? turn : 0.0f));
            body->SetLinearVelocity(v);
            if (b.invInertia > 0.0f) {
                body->SetAngularVelocity(w);
            }
            continue;
        }
        if (!b.pushed || (b.invMass == 0.0f && b.invInertia == 0.0f)) {
            continue;
        }
        // Undo what Box2D's integration will add, so that it arrives at the solved velocity.
        b2Vec2 v = (1.0f + dt * body->GetLinearDamping()) * m_v[static_cast<size_t>(&b - m_bodies.data())];
        v -= dt * body->GetGravityScale() * m_gravity;
        body->SetLinearVelocity(v);
        if (b.invInertia > 0.0f) {
            body->SetAngularVelocity((1.0f + dt * body->GetAngularDamping()) *
                                     m_w[static_cast<size_t>(&b - m_bodies.data())]);
        }
    }
}

void ParticleSolver::Step(const std::vector<std::unique_ptr<PhysicsBody>>& bodies, const LayerMatrix& layers,
                          b2Vec2 gravity, float dt, uint64_t epoch, ContactQueue& contacts) {
    m_gravity = gravity;
    m_bodies.clear();
    m_v.clear();
    m_push.clear();
    m_w.clear();
    m_constraints.clear();
    Gather(bodies, epoch);
    for (PhysicsBody* pb : m_held) {
        BodyIndex(pb->body, dt); // so the held come first, in their order
    }
    m_shapes.swap(m_all);
    Refresh(m_shapes, dt);
    m_now.clear();
    m_worldTouches.clear();
    if (!m_shapes.empty()) {
        float radius = 0.0f;
        float reach = 0.0f;
        FindMeetings(layers, radius, reach);
        AddParticlePairs(dt);
        GatherOthers(bodies, dt, radius, reach);
        MeetWorld(layers, dt);
    }
    // What touches now is reported now, before the step, as Box2D reports what its step begins
    // with; the messages are delivered after the step with Box2D's own.
    ReportPairs(contacts);
    ReportWorld(contacts);
    if (!m_shapes.empty()) {
        WarmStart();
        Sort();
        for (int i = 0; i < kIterations; ++i) {
            Iterate();
        }
        Unsort();
        for (int i = 0; i < kPushIterations; ++i) {
            PushApart();
        }
    }
    Finish(dt); // held particles without a solid circle still fall
    m_shapes.swap(m_all);
}

// One search of the cells serves both the messages and the solve: a particle's circles (a drop
// and its hot skin) share one place in the cells, bodies near one another are found first, then
// their circles pair by pair: those that touch now (m_now, for the messages) and the solid ones
// that touch or will within the step (m_pairs, for the solve).
void ParticleSolver::FindMeetings(const LayerMatrix& layers, float& radius, float& reach) {
    radius = 0.0f;
    reach = 0.0f;
    for (Shape& g : m_groups) {
        const size_t index = static_cast<size_t>(&g - m_groups.data());
        const int first = m_groupStart[index];
        const int last = m_groupStart[index + 1];
        const Shape& lead = m_shapes[static_cast<size_t>(m_groupShapes[static_cast<size_t>(first)])];
        g.centre = lead.centre;
        g.reach = lead.reach;
        g.radius = 0.0f;
        for (int k = first; k < last; ++k) {
            const Shape& member = m_shapes[static_cast<size_t>(m_groupShapes[static_cast<size_t>(k)])];
            g.radius = std::max(g.radius, b2Distance(member.centre, g.centre) + member.radius);
        }
        radius = std::max(radius, g.radius);
        reach = std::max(reach, g.reach);
    }
    FindNearGroups(radius, reach);
    // Their circles, from compact copies.
    m_near.resize(m_shapes.size());
    for (size_t k = 0; k < m_shapes.size(); ++k) {
        const Shape& sk = m_shapes[k];
        Near& n = m_near[k];
        n.centre = sk.centre;
        n.radius = sk.radius;
        n.reach = sk.reach;
        n.layer = sk.layer;
        n.sensor = sk.sensor;
    }
    const Near* near = m_near.data();
    const int* groupStart = m_groupStart.data();
    const int* groupShapes = m_groupShapes.data();
    // Each pair found is written down once, marked as touching, solid or both, and sorted once.
    constexpr int kTouching = 1;
    constexpr int kSolid = 2;
    size_t found = 0;
    for (const auto& [g, h] : m_pairs) {
        const int hFirst = groupStart[h];
        const int hLast = groupStart[h + 1];
        const size_t most = static_cast<size_t>((groupStart[g + 1] - groupStart[g]) * (hLast - hFirst));
        if (m_found.size() < found + most) {
            m_found.resize(2 * (found + most));
        }
        for (int k = groupStart[g]; k < groupStart[g + 1]; ++k) {
            const int i = groupShapes[k];
            const Near& si = near[i];
            for (int m = hFirst; m < hLast; ++m) {
                const int j = groupShapes[m];
                const Near& sj = near[j];
                if (!layers.Collide(si.layer, sj.layer)) {
                    continue;
                }
                const float d2 = b2DistanceSquared(si.centre, sj.centre);
                const std::pair<int, int> pair = i < j ? std::pair{i, j} : std::pair{j, i};
                // Drops at rest sit exactly against one another; a pair that touched keeps
                // touching until it is a slop apart, so that it does not flicker in and out.
                const float touch = si.radius + sj.radius;
                bool touching = d2 <= touch * touch;
                if (!touching && d2 <= (touch + kSlop) * (touch + kSlop)) {
                    touching = std::binary_search(m_touching.begin(), m_touching.end(),
                                                  PairKey(m_shapes[static_cast<size_t>(pair.first)].id,
                                                          m_shapes[static_cast<size_t>(pair.second)].id));
                }
                const float limit = (si.radius + sj.radius) + (si.reach + sj.reach) + kSlop;
                const bool solid = !si.sensor && !sj.sensor && d2 < limit * limit;
                const int marks = (touching ? kTouching : 0) | (solid ? kSolid : 0);
                m_found[found] = {pair.first, pair.second * 4 + marks}; // the marks sort with the pair
                found += marks != 0 ? 1 : 0;
            }
        }
    }
    m_found.resize(found);
    SortPairs(m_found, m_shapes.size(), m_sortedFound);
    m_pairs.clear();
    for (const auto& [a, marked] : m_sortedFound) {
        const int b = marked / 4;
        if ((marked & kTouching) != 0) {
            m_now.push_back(
                PairKey(m_shapes[static_cast<size_t>(a)].id, m_shapes[static_cast<size_t>(b)].id));
        }
        if ((marked & kSolid) != 0) {
            m_pairs.push_back({a, b});
        }
    }
}

// ---- contact messages -----------------------------------------------------------------------

void ParticleSolver::ReportPairs(ContactQueue& contacts) {
    auto shapeOf = [this](uint32_t id) -> const Shape* {
        auto it = std::lower_bound(m_shapes.begin(), m_shapes.end(), id,
                                   [](const Shape& s, uint32_t v) { return s.id < v; });
        return it != m_shapes.end() && it->id == id ? &*it : nullptr;
    };
    auto knownOf = [this](uint32_t id) -> Collider2D* {
        auto it = std::lower_bound(m_known.begin(), m_known.end(), id,
                                   [](const Known& k, uint32_t v) { return k.id < v; });
        return it != m_known.end() && it->id == id ? it->collider : nullptr;
    };
    // Both lists are sorted: one walk finds the pairs that began and those that ended.
    size_t i = 0;
    size_t j = 0;
    while (i < m_now.size() || j < m_touching.size()) {
        if (j == m_touching.size() || (i < m_now.size() && m_now[i] < m_touching[j])) {
            const Shape* a = shapeOf(static_cast<uint32_t>(m_now[i] >> 32));
            const Shape* b = shapeOf(static_cast<uint32_t>(m_now[i] & 0xffffffffu));
            if (a->sensor || b->sensor) {
                contacts.QueueTrigger(*a->collider, *b->collider, true);
            } else {
                b2Vec2 n = b->centre - a->centre;
                const float length = n.Normalize();
                if (length < b2_epsilon) {
                    n.Set(0.0f, 1.0f);
                }
                const float separation = length - a->radius - b->radius;
                const b2Vec2 point = a->centre + (a->radius + 0.5f * separation) * n;
                const b2Vec2 relative = b->body->GetLinearVelocity() - a->body->GetLinearVelocity();
                contacts.QueueCollision(*a->collider, *b->collider, true, {n.x, n.y}, {point.x, point.y},
                                        separation, {relative.x, relative.y});
            }
            ++i;
        } else if (i == m_now.size() || m_touching[j] < m_now[i]) {
            Collider2D* a = knownOf(static_cast<uint32_t>(m_touching[j] >> 32));
            Collider2D* b = knownOf(static_cast<uint32_t>(m_touching[j] & 0xffffffffu));
            if (a != nullptr && b != nullptr) {
                if (a->m_isTrigger || b->m_isTrigger) {
                    contacts.QueueTrigger(*a, *b, false);
                } else {
                    contacts.QueueCollision(*a, *b, false, {}, {}, 0.0f, {});
                }
            }
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    m_touching.swap(m_now);
    m_known.clear();
    for (const Shape& s : m_shapes) {
        if (m_known.empty() || m_known.back().id != s.id) {
            m_known.push_back({s.id, s.collider});
        }
    }
}

// What touches the world's colliders now (as MeetWorld found it) against what touched at the last
// step: an enter for each pair that began, an exit for each that ended.
void ParticleSolver::ReportWorld(ContactQueue& contacts) {
    using Begun = WorldTouch;
    std::vector<Begun>& now = m_worldTouches;
    // A collider of several pieces touches a particle once.
    std::stable_sort(now.begin(), now.end(), [](const Begun& a, const Begun& b) { return a.key < b.key; });
    now.erase(
        std::unique(now.begin(), now.end(), [](const Begun& a, const Begun& b) { return a.key == b.key; }),
        now.end());
    m_worldNow.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < now.size() || j < m_worldTouching.size()) {
        if (j == m_worldTouching.size() || (i < now.size() && now[i].key < m_worldTouching[j].key)) {
            const Begun& b = now[i];
            if (b.sensor) {
                contacts.QueueTrigger(*b.shape->collider, *b.other->collider, true);
            } else {
                const b2Vec2 relative = b.other->body->GetLinearVelocityFromWorldPoint(b.point) -
                                        b.shape->body->GetLinearVelocity();
                contacts.QueueCollision(*b.shape->collider, *b.other->collider, true,
                                        {b.normal.x, b.normal.y}, {b.point.x, b.point.y}, b.separation,
                                        {relative.x, relative.y});
            }
            ++i;
        } else if (i == now.size() || m_worldTouching[j].key < now[i].key) {
            const WorldPair& gone = m_worldTouching[j];
            if (gone.particle != nullptr && gone.other != nullptr) {
                if (gone.particle->m_isTrigger || gone.other->m_isTrigger) {
                    contacts.QueueTrigger(*gone.particle, *gone.other, false);
                } else {
                    contacts.QueueCollision(*gone.particle, *gone.other, false, {}, {}, 0.0f, {});
                }
            }
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    for (const Begun& b : now) {
        m_worldNow.push_back({b.key, b.shape->collider, b.other->collider});
    }
    m_worldTouching.swap(m_worldNow);
}

void ParticleSolver::Forget(const Collider2D& collider) {
    auto it = std::lower_bound(m_known.begin(), m_known.end(), collider.m_id,
                               [](const Known& k, uint32_t v) { return k.id < v; });
    if (it != m_known.end() && it->id == collider.m_id) {
        it->collider = nullptr;
    }
    for (WorldPair& p : m_worldTouching) {
        if (p.particle == &collider || p.other == &collider) {
            p.particle = nullptr;
            p.other = nullptr;
        }
    }
}

} // namespace kast
