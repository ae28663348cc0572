#include "platform/physics/particle_grid.h"

#include "platform/physics/layer_matrix.h"
#include "platform/physics/particle_bodies.h"
#include "platform/physics/particle_common.h"

#include <cmath>

namespace kast {

using particle_common::kMaxFastReach;
using particle_common::kMaxPairReach;
using particle_common::kSlop;
using particle_common::PairKey;

namespace {

constexpr int64_t kBias = int64_t{1} << 31;
constexpr float kFarthestCell = 1.0e9f; // cells beyond are clamped: nothing real lives there

// A list is found with its skin only while no particle's travel reaches half of what the skin
// leaves past a slop (else it could not stand a step): its pairs are then still in neighbouring
// cells.
static_assert(ParticleGrid::kSkin + (ParticleGrid::kSkin - kSlop) <= 2.0f * kMaxPairReach);

} // namespace

uint64_t ParticleGrid::Key(int64_t cx, int64_t cy) const {
    return (static_cast<uint64_t>(cy + kBias) << 32) | static_cast<uint64_t>(cx + kBias);
}

int64_t ParticleGrid::Cell(float v) const {
    return static_cast<int64_t>(std::floor(std::clamp(v / m_size, -kFarthestCell, kFarthestCell)));
}

size_t ParticleGrid::LowerBound(uint64_t key, size_t from) const {
    // The next row of a search starts a row or so past the last: it is galloped to from there,
    // close by in memory, rather than searched for among all the entries.
    const size_t n = m_entries.size();
    size_t lo = from;
    size_t hi = n;
    if (from > 0) {
        for (size_t step = 1; from + step - 1 < n; step *= 2) {
            if (m_entries[from + step - 1].key >= key) {
                hi = from + step - 1;
                break;
            }
            lo = from + step;
        }
    }
    auto it = std::lower_bound(m_entries.begin() + static_cast<std::ptrdiff_t>(lo),
                               m_entries.begin() + static_cast<std::ptrdiff_t>(std::max(lo, hi)), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    return static_cast<size_t>(it - m_entries.begin());
}

void ParticleGrid::Build(const ParticleBodies& bodies, bool renumbered) {
    const size_t n = static_cast<size_t>(bodies.count());
    const size_t had = m_entries.size();
    const float size = 2.0f * (bodies.maxBound + kMaxPairReach) + kSlop;
    // Particles that come are numbered after the others, and only those leaving renumber the rest:
    // otherwise the entries of the last build are still the particles', in nearly the right order.
    const bool fresh = renumbered || size != m_size || n < had;
    m_size = size;
    m_reachBound = bodies.maxBound;
    const size_t old = fresh ? 0 : had;
    m_entries.resize(n);
    for (size_t p = old; p < n; ++p) {
        m_entries[p].particle = static_cast<int>(p);
    }
    m_box.lowerBound.Set(1e30f, 1e30f);
    m_box.upperBound.Set(-1e30f, -1e30f);
    for (Entry& e : m_entries) {
        const b2Vec2 p = bodies.position[static_cast<size_t>(e.particle)];
        e.key = Key(Cell(p.x), Cell(p.y));
        m_box.lowerBound = b2Min(m_box.lowerBound, p);
        m_box.upperBound = b2Max(m_box.upperBound, p);
    }
    // Every particle is once in the entries, so however they are sorted they end in one order.
    auto byKey = [](const Entry& a, const Entry& b) {
        return a.key < b.key || (a.key == b.key && a.particle < b.particle);
    };
    const auto begin = m_entries.begin();
    const auto mid = begin + static_cast<std::ptrdiff_t>(old);
    std::sort(mid, m_entries.end(), byKey);
    // The entries of the last build are still sorted but for the few that changed cell: insertion,
    // unless that turns out to be much work after all.
    size_t moves = 0;
    for (size_t i = 1; i < old && moves <= 4 * old; ++i) {
        const Entry e = m_entries[i];
        size_t j = i;
        for (; j > 0 && byKey(e, m_entries[j - 1]); --j) {
            m_entries[j] = m_entries[j - 1];
        }
        m_entries[j] = e;
        moves += i - j;
    }
    if (moves > 4 * old) {
        std::sort(begin, mid, byKey);
    }
    if (old > 0 && old < n) {
        std::inplace_merge(begin, mid, m_entries.end(), byKey);
    }
}

void ParticleGrid::FindNearParticles(float skin) {
    const size_t n = m_entries.size();
    const Point* points = m_points.data();
    if (m_near.size() < 4 * n + 64) {
        m_near.resize(4 * n + 64);
    }
    size_t count = 0;
    // A pair is written down whether it is near or not and kept only if it is, which costs less
    // than guessing wrong about it.
    auto consider = [&](size_t k, size_t m) {
        if (count == m_near.size()) {
            m_near.resize(2 * count);
        }
        const Point& a = points[k];
        const Point& b = points[m];
        const float limit = a.bound + b.bound + std::min(a.travel, kMaxPairReach) +
                            std::min(b.travel, kMaxPairReach) + kSlop + skin;
        m_near[count] = {m_entries[k].particle, m_entries[m].particle};
        count += b2DistanceSquared(a.centre, b.centre) < limit * limit ? 1 : 0;
    };
    size_t up = 0; // the first entry of the cells above, which only moves on
    for (size_t k = 0; k < n; ++k) {
        const uint64_t key = m_entries[k].key;
        const uint64_t above = key + (uint64_t{1} << 32);
        // The rest of this cell and the next one in the row, which follow it.
        for (size_t m = k + 1; m < n && m_entries[m].key <= key + 1; ++m) {
            consider(k, m);
        }
        // The three cells above, side by side.
        while (up < n && m_entries[up].key < above - 1) {
            ++up;
        }
        for (size_t m = up; m < n && m_entries[m].key <= above + 1; ++m) {
            consider(k, m);
        }
    }
    m_nearCount = count;
}

// How far two particles may close on one another this step: as fast as they close now, or as one
// of them moves should the other be stopped (a falling heap whose front row lands), up to a limit
// past which drops may pass through one another, never a wall.
// Drops at rest sit exactly against one another; a pair that touched keeps touching until it is a
// slop apart, so that it does not flicker in and out.
inline int ParticleGrid::TouchMarks(float d2, float touch) {
    if (d2 <= touch * touch) {
        return kTouching;
    }
    return d2 <= (touch + kSlop) * (touch + kSlop) ? kMaybeTouching : 0;
}

inline float ParticleGrid::Closing(const ParticleBodies& bodies, int a, int b, float dt) {
    const size_t i = static_cast<size_t>(a);
    const size_t j = static_cast<size_t>(b);
    const float closing = dt * (bodies.velocity[i] - bodies.velocity[j]).Length();
    return std::min(std::max(std::max(closing, bodies.travel[i]), bodies.travel[j]), kMaxFastReach);
}

// The cells are only as wide as a slow particle's reach: a fast one (a drop that fell far) looks
// around its own path as well, for those the cells did not bring.
void ParticleGrid::FindNearFast(const ParticleBodies& bodies, float dt, float skin) {
    const size_t n = m_entries.size();
    for (size_t p = 0; p < n; ++p) {
        if (bodies.travel[p] <= kMaxPairReach) {
            continue;
        }
        const b2Vec2 at = bodies.position[p];
        const float reach = kMaxFastReach + bodies.bound[p] + m_reachBound + kSlop + skin;
        b2AABB box;
        box.lowerBound = at - b2Vec2(reach, reach);
        box.upperBound = at + b2Vec2(reach, reach);
        const int pi = static_cast<int>(p);
        // The others' places are read from their copies in cell order, as the cells are visited.
        ForEachEntryIn(box, [&](size_t k) {
            const Point& other = m_points[k];
            const int q = m_entries[k].particle;
            const float tq = other.travel;
            if (q == pi || (tq > kMaxPairReach && q < pi)) {
                return; // itself, or a fast one that looks for itself
            }
            const float bounds = bodies.bound[p] + other.bound + kSlop + skin;
            const float d2 = b2DistanceSquared(at, other.centre);
            const float cells = bounds + kMaxPairReach + std::min(tq, kMaxPairReach);
            if (d2 < cells * cells) {
                return; // the cells brought it
            }
            if (const float closing = bounds + Closing(bodies, pi, q, dt); d2 < closing * closing) {
                if (m_nearCount == m_near.size()) {
                    m_near.resize(2 * m_nearCount + 64);
                }
                m_near[m_nearCount++] = {pi, q};
            }
        });
    }
}

void ParticleGrid::FindPairs(const ParticleBodies& bodies, const LayerMatrix& layers, float dt, float skin,
                             std::vector<Pair>& out, int& solid) {
    const size_t n = m_entries.size();
    m_points.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t p = static_cast<size_t>(m_entries[k].particle);
        m_points[k] = {bodies.position[p], bodies.bound[p], bodies.travel[p]};
    }
    FindNearParticles(skin);
    FindNearFast(bodies, dt, skin);
    // Their circles, pair by pair.
    const ParticleBodies::Circle* circles = bodies.circles.data();
    const b2Vec2* centres = bodies.centre.data();
    const int* start = bodies.circleStart.data();
    const int* list = bodies.circleList.data();
    m_found.clear();
    solid = 0;
    // Each pair's circles are found through three lists in turn: those of the pairs a little
    // ahead are asked for while this one is worked on.
    constexpr size_t kAhead = 8;
    for (size_t q = 0; q < m_nearCount; ++q) {
        if (q + 2 * kAhead < m_nearCount) {
            __builtin_prefetch(&start[m_near[q + 2 * kAhead].second]);
        }
        if (q + kAhead < m_nearCount) {
            const int b = m_near[q + kAhead].second;
            if (start[b] < start[b + 1]) {
                const int ahead = list[start[b]];
                __builtin_prefetch(&circles[ahead]);
                __builtin_prefetch(&centres[ahead]);
            }
        }
        const auto [a, b] = m_near[q];
        const float reach = Closing(bodies, a, b, dt);
        for (int k = start[a]; k < start[a + 1]; ++k) {
            const int i = list[k];
            const ParticleBodies::Circle& ci = circles[i];
            for (int m = start[b]; m < start[b + 1]; ++m) {
                const int j = list[m];
                const ParticleBodies::Circle& cj = circles[j];
                if (!layers.Collide(ci.layer, cj.layer)) {
                    continue;
                }
                const float d2 = b2DistanceSquared(centres[i], centres[j]);
                const float touch = ci.radius + cj.radius;
                int marks = TouchMarks(d2, touch);
                if (const float limit = touch + reach + kSlop + skin; d2 >= limit * limit) {
                    continue;
                }
                const bool isSolid = !ci.sensor && !cj.sensor;
                marks |= isSolid ? kSolid : 0;
                const uint64_t key = i < j ? PairKey(ci.id, cj.id) : PairKey(cj.id, ci.id);
                m_found.push_back({key, std::min(i, j), std::max(i, j), marks, isSolid ? solid++ : -1});
            }
        }
    }
    SortPairs(bodies.circles.size(), out);
}

void ParticleGrid::Mark(const ParticleBodies& bodies, std::vector<Pair>& pairs) {
    const ParticleBodies::Circle* circles = bodies.circles.data();
    const b2Vec2* centres = bodies.centre.data();
    for (Pair& p : pairs) {
        const size_t i = static_cast<size_t>(p.first);
        const size_t j = static_cast<size_t>(p.second);
        const float d2 = b2DistanceSquared(centres[i], centres[j]);
        const float touch = circles[i].radius + circles[j].radius;
        p.marks = (p.marks & kSolid) | TouchMarks(d2, touch);
    }
}

// By the first circle, then each circle's few by the second.
void ParticleGrid::SortPairs(size_t circles, std::vector<Pair>& out) {
    m_start.assign(circles + 1, 0);
    for (const Pair& p : m_found) {
        ++m_start[static_cast<size_t>(p.first) + 1];
    }
    for (size_t c = 1; c < m_start.size(); ++c) {
        m_start[c] += m_start[c - 1];
    }
    m_fill.assign(m_start.begin(), m_start.end() - 1);
    out.resize(m_found.size());
    for (const Pair& p : m_found) {
        out[static_cast<size_t>(m_fill[static_cast<size_t>(p.first)]++)] = p;
    }
    for (size_t c = 0; c < circles; ++c) {
        if (m_start[c + 1] - m_start[c] < 2) {
            continue; // nothing to sort
        }
        Pair* first = out.data() + m_start[c];
        Pair* last = out.data() + m_start[c + 1];
        for (Pair* p = first + 1; p < last; ++p) {
            const Pair v = *p;
            Pair* q = p;
            for (; q > first && (q - 1)->second > v.second; --q) {
                *q = *(q - 1);
            }
            *q = v;
        }
    }
}

void ParticleGrid::Order(std::vector<int>& out) const {
    out.resize(m_entries.size());
    for (size_t k = 0; k < m_entries.size(); ++k) {
        out[k] = m_entries[k].particle;
    }
}

// ---- queries ----------------------------------------------------------------------------------

ParticleGrid::RayHit ParticleGrid::RayCast(const ParticleBodies& bodies, b2Vec2 p1, b2Vec2 p2,
                                           float maxFraction, uint32_t mask) const {
    RayHit hit;
    hit.fraction = maxFraction;
    if (m_entries.empty()) {
        return hit;
    }
    const float grow = m_reachBound;
    const b2Vec2 d = p2 - p1;
    // The part of the segment near the particles at all.
    float t0 = 0.0f;
    float t1 = maxFraction;
    const float lo[2] = {m_box.lowerBound.x - grow, m_box.lowerBound.y - grow};
    const float hi[2] = {m_box.upperBound.x + grow, m_box.upperBound.y + grow};
    const float from[2] = {p1.x, p1.y};
    const float along[2] = {d.x, d.y};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(along[axis]) < 1e-12f) {
            if (from[axis] < lo[axis] || from[axis] > hi[axis]) {
                return hit;
            }
            continue;
        }
        float ta = (lo[axis] - from[axis]) / along[axis];
        float tb = (hi[axis] - from[axis]) / along[axis];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1) {
        return hit;
    }
    b2RayCastInput input{p1, p2, maxFraction};
    auto test = [&](size_t k) {
        const int p = m_entries[k].particle;
        if (bodies.link[static_cast<size_t>(p)].record == nullptr) {
            return;
        }
        for (int c = bodies.circleStart[static_cast<size_t>(p)];
             c < bodies.circleStart[static_cast<size_t>(p) + 1]; ++c) {
            const int i = bodies.circleList[static_cast<size_t>(c)];
            const ParticleBodies::Circle& circle = bodies.circles[static_cast<size_t>(i)];
            if (((mask >> circle.layer) & 1u) == 0) {
                continue;
            }
            b2CircleShape shape;
            shape.m_p = bodies.centre[static_cast<size_t>(i)];
            shape.m_radius = circle.radius;
            b2Transform identity;
            identity.SetIdentity();
            b2RayCastOutput output;
            input.maxFraction = hit.fraction;
            if (shape.RayCast(&output, input, identity, 0) &&
                (hit.circle < 0 || output.fraction < hit.fraction)) {
                hit = {i, output.fraction, output.normal};
            }
        }
    };
    // Row by row, the cells of the places within reach of the segment's part in the row.
    const float ya = p1.y + t0 * d.y;
    const float yb = p1.y + t1 * d.y;
    const int64_t cy0 = Cell(std::min(ya, yb) - grow);
    const int64_t cy1 = Cell(std::max(ya, yb) + grow);
    size_t next = 0; // the entry the row's search starts at
    for (int64_t cy = cy0; cy <= cy1; ++cy) {
        float s0 = t0;
        float s1 = t1;
        if (std::abs(d.y) >= 1e-12f) {
            float ta = (static_cast<float>(cy) * m_size - grow - p1.y) / d.y;
            float tb = (static_cast<float>(cy + 1) * m_size + grow - p1.y) / d.y;
            if (ta > tb) {
                std::swap(ta, tb);
            }
            s0 = std::max(s0, ta);
            s1 = std::min(s1, tb);
        }
        if (s0 > s1) {
            continue;
        }
        const float xa = p1.x + s0 * d.x;
        const float xb = p1.x + s1 * d.x;
        ForEachInRow(cy, Cell(std::min(xa, xb) - grow), Cell(std::max(xa, xb) + grow), next, test);
    }
    return hit;
}

void ParticleGrid::Overlap(const ParticleBodies& bodies, b2Vec2 c, float radius, uint32_t mask, size_t most,
                           std::vector<int>& out) const {
    b2AABB box;
    box.lowerBound = c - b2Vec2(radius, radius);
    box.upperBound = c + b2Vec2(radius, radius);
    size_t found = 0;
    ForEachIn(box, [&](int p) {
        if (found >= most || bodies.link[static_cast<size_t>(p)].record == nullptr) {
            return;
        }
        for (int k = bodies.circleStart[static_cast<size_t>(p)];
             k < bodies.circleStart[static_cast<size_t>(p) + 1]; ++k) {
            const int i = bodies.circleList[static_cast<size_t>(k)];
            const ParticleBodies::Circle& circle = bodies.circles[static_cast<size_t>(i)];
            if (((mask >> circle.layer) & 1u) == 0 || found >= most) {
                continue;
            }
            const float d = b2Distance(c, bodies.centre[static_cast<size_t>(i)]);
            // As Box2D tells: a point on the edge is in; discs overlap short of touching.
            const bool in = radius == 0.0f ? d * d <= circle.radius * circle.radius
                                           : d - radius - circle.radius < 10.0f * b2_epsilon;
            if (in) {
                out.push_back(i);
                ++found;
            }
        }
    });
}

} // namespace kast
