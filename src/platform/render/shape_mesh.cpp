/*
 * Turns polygons, circles, rectangles and thick lines into coloured vertices and index triples
 * that can go to the renderer in one call. The shape methods append and leave earlier content
 * alone, so several shapes can share a mesh until Clear. Polygons and lines are first welded into
 * m_scratch; a polygon is then cut up through the index ring m_ring, a line through the quads in
 * m_segments. These buffers are overwritten by the next polygon or line and hold nothing worth
 * keeping between calls. Curves take their step count from CircleSegments, which ties smoothness
 * to the radius in pixels.
 */
#include "platform/render/shape_mesh.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr float kTwoPi = 2.0f * kPi;
// A circle drawn with CircleSegments strays at most this far (pixels) from the true edge.
constexpr float kRoundTolerance = 0.25f;
constexpr int kMinCircleSegments = 8;
constexpr int kMaxCircleSegments = 256;
// Points closer than this (pixels) are one point to a line strip.
constexpr float kLineWeldDistance = 1e-3f;

// Positive when b points counter-clockwise of a: (1, 0) with (0, 1) gives 1. The size is twice the
// area of the triangle the two span.
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Counter-clockwise in +x right, +y towards the second axis; `eps` lets points on an edge count.
bool InTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c, float eps) {
    // The corners must run counter-clockwise; with a clockwise triangle the interior points would
    // fail these tests.
    return Cross(b - a, q - a) >= -eps && Cross(c - b, q - b) >= -eps && Cross(a - c, q - c) >= -eps;
}

// Copies `points` into `out` without consecutive repeats (nor a last point repeating the first).
void Weld(std::span<const Vec2> points, float distance, std::vector<Vec2>& out) {
    out.clear();
    float d2 = distance * distance;
    for (Vec2 p : points) {
        // A NaN kept as first point would make the later distance tests false and so drop the rest
        // of the outline.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            continue;
        }
        // The distance is measured from the last point kept, not the last one read, so a run of
        // tiny steps still yields a point once it has moved far enough.
        if (out.empty() || (p - out.back()).LengthSquared() > d2) {
            out.push_back(p);
        }
    }
    // Several points at the tail can lie close to the first, hence a loop. It stops at one point,
    // so input made of equal points leaves exactly that one.
    while (out.size() > 1 && (out.front() - out.back()).LengthSquared() <= d2) {
        out.pop_back();
    }
}
} // namespace

int ShapeMesh::CircleSegments(float radius) {
    // Written as a negated comparison so that NaN also takes this branch.
    if (!(radius > kRoundTolerance)) {
        return kMinCircleSegments;
    }
    // A chord that spans twice halfStep sags radius * (1 - cos(halfStep)) from the arc; this
    // solves for the sag equal to the tolerance. Radius 100 gives acos(0.9975) = 0.0707 and so
    // ceil(44.4) = 45 segments.
    float halfStep = std::acos(1.0f - kRoundTolerance / radius);
    int n = static_cast<int>(std::ceil(kPi / halfStep));
    return std::clamp(n, kMinCircleSegments, kMaxCircleSegments);
}

int ShapeMesh::AddVertex(Vec2 p, Color c) {
    vertices.push_back({p, c});
    return static_cast<int>(vertices.size()) - 1;
}

void ShapeMesh::AddTriangle(int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Clips ears off a ring of indices until three corners are left, giving at most n - 2 triangles
// for n welded points. The search can grow with the cube of n, so very long outlines are costly.
void ShapeMesh::AddPolygon(std::span<const Vec2> points, Color color) {
    Weld(points, 0.0f, m_scratch);
    const int n = static_cast<int>(m_scratch.size());
    if (n < 3) {
        return;
    }
    Bounds box{m_scratch[0], m_scratch[0]};
    float twiceArea = 0.0f;
    for (int i = 0; i < n; ++i) {
        box.Encapsulate(m_scratch[i]);
        // Summing the cross products of neighbouring corners gives twice the signed area; its sign
        // tells the winding.
        twiceArea += Cross(m_scratch[i], m_scratch[(i + 1) % n]);
    }
    Vec2 extent = box.Size();
    // Cross products grow with the square of the size, so the tolerance must too: a polygon 100
    // units along its longer side gets eps = 1e-6 * 100 * 100 = 0.01.
    float scale = std::max(extent.x, extent.y);
    // Cross products below this are collinear at the polygon's own scale.
    const float eps = 1e-6f * scale * scale;
    // Leaving before the first AddVertex means a flat polygon adds no orphan vertices.
    if (std::fabs(twiceArea) <= eps) {
        return;
    }

    // Ring entries are positions in m_scratch. The vertices go in with the same order, so base
    // plus a ring entry is the index in the mesh.
    const int base = static_cast<int>(vertices.size());
    for (Vec2 p : m_scratch) {
        AddVertex(p, color);
    }
    // Work on a counter-clockwise ring so every ear turns the same way.
    m_ring.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_ring[static_cast<size_t>(i)] = twiceArea > 0.0f ? i : n - 1 - i;
    }
    auto at = [this](int ringIndex) {
        return m_scratch[static_cast<size_t>(m_ring[static_cast<size_t>(ringIndex)])];
    };

    int i = 0;
    int misses = 0; // candidates tried since the last clip; a full round of misses means no ear is left
    while (m_ring.size() > 3) {
        const int m = static_cast<int>(m_ring.size());
        // Both the ++i below and the erase can leave i past the end of the ring.
        i %= m;
        int prev = (i + m - 1) % m;
        int next = (i + 1) % m;
        Vec2 a = at(prev);
        Vec2 b = at(i);
        Vec2 c = at(next);
        // On a counter-clockwise ring a positive turn is a convex corner, the kind that can be an
        // ear.
        float turn = Cross(b - a, c - b);
        bool clip = false;
        bool emit = false;
        if (std::fabs(turn) <= eps) {
            // Straight on, or a zero-width spike: the point adds no area.
            clip = true;
        } else if (turn > 0.0f) {
            clip = true;
            emit = true;
            for (int j = 0; j < m; ++j) {
                if (j == prev || j == i || j == next) {
                    continue;
                }
                Vec2 q = at(j);
                // An outline may touch itself at a corner, which puts one position in the ring
                // twice. InTriangle counts boundary points as inside, so without this skip the
                // twin would block a valid ear.
                if (q == a || q == b || q == c) {
                    continue;
                }
                if (InTriangle(q, a, b, c, 0.0f)) {
                    clip = false;
                    emit = false;
                    break;
                }
            }
        }
        if (clip) {
            if (emit) {
                AddTriangle(base + m_ring[static_cast<size_t>(prev)], base + m_ring[static_cast<size_t>(i)],
                            base + m_ring[static_cast<size_t>(next)]);
            }
            m_ring.erase(m_ring.begin() + i);
            // Step back so the neighbour that just became convex is looked at next.
            i = std::max(0, i - 1);
            // Removing a corner changes its two neighbours, so candidates that failed before
            // deserve another try.
            misses = 0;
            continue;
        }
        if (++misses >= m) {
            // Self-crossing outline: no ear left. Fan what remains so the shape still shows.
            for (int k = 1; k + 1 < m; ++k) {
                AddTriangle(base + m_ring[0], base + m_ring[static_cast<size_t>(k)],
                            base + m_ring[static_cast<size_t>(k + 1)]);
            }
            // The fan has covered the whole ring, so the closing triangle below must not be added
            // as well.
            return;
        }
        ++i;
    }
    // The ring holds exactly three corners here, since it began with at least three and lost one
    // per clip. A remainder without area is dropped.
    if (std::fabs(Cross(at(1) - at(0), at(2) - at(1))) > eps) {
        AddTriangle(base + m_ring[0], base + m_ring[1], base + m_ring[2]);
    }
}

void ShapeMesh::AddCircle(Vec2 center, float radius, Color color, int segments) {
    AddSoftCircle(center, radius, color, color, segments);
}

// Builds a fan of n triangles around a middle vertex. The fade comes from giving that vertex
// innerColor and the rim outerColor; AddCircle passes the same colour twice.
void ShapeMesh::AddSoftCircle(Vec2 center, float radius, Color innerColor, Color outerColor, int segments) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        return;
    }
    // Fewer than 3 segments, the default 0 included, means the count follows from the radius. An
    // explicit count is capped at 4 * 256 = 1024.
    int n = segments >= 3 ? std::min(segments, kMaxCircleSegments * 4) : CircleSegments(radius);
    int middle = AddVertex(center, innerColor);
    int first = static_cast<int>(vertices.size());
    for (int k = 0; k < n; ++k) {
        float angle = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
        AddVertex(center + Vec2{std::cos(angle), std::sin(angle)} * radius, outerColor);
    }
    for (int k = 0; k < n; ++k) {
        // The modulo joins the last rim point to the first, so no rim vertex is repeated.
        AddTriangle(middle, first + k, first + (k + 1) % n);
    }
}

void ShapeMesh::AddRect(float x, float y, float w, float h, Color color) {
    if (!(w > 0.0f) || !(h > 0.0f)) {
        return;
    }
    int a = AddVertex({x, y}, color);
    int b = AddVertex({x + w, y}, color);
    int c = AddVertex({x + w, y + h}, color);
    int d = AddVertex({x, y + h}, color);
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

// One fan from the middle reaches over four corner arcs, which works because the shape is convex.
// The straight sides appear where the last point of an arc is joined to the first of the next.
void ShapeMesh::AddRoundedRect(float x, float y, float w, float h, float radius, Color color) {
    if (!(w > 0.0f) || !(h > 0.0f)) {
        return;
    }
    // Half the shorter side is the limit: 40 by 20 with radius 50 gets r = 10, a capsule.
    float r = std::min(radius, std::min(w, h) * 0.5f);
    // Under half a pixel the corners would hardly show. Negative and NaN radii end up here too.
    if (!(r >= 0.5f)) {
        AddRect(x, y, w, h, color);
        return;
    }
    int perCorner = std::max(2, CircleSegments(r) / 4);
    // Corner centres clockwise on screen from the top-right; each arc turns a quarter from there.
    const Vec2 corners[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    int middle = AddVertex({x + w * 0.5f, y + h * 0.5f}, color);
    int first = static_cast<int>(vertices.size());
    for (int corner = 0; corner < 4; ++corner) {
        float start = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(corner);
        // Both ends of the arc are included, so the points where it meets the straight sides are
        // exact.
        for (int k = 0; k <= perCorner; ++k) {
            float angle = start + kPi * 0.5f * static_cast<float>(k) / static_cast<float>(perCorner);
            AddVertex(corners[corner] + Vec2{std::cos(angle), std::sin(angle)} * r, color);
        }
    }
    int count = static_cast<int>(vertices.size()) - first;
    for (int k = 0; k < count; ++k) {
        AddTriangle(middle, first + k, first + (k + 1) % count);
    }
}

// Turns the arm from center to from in equal steps no longer than those of a full circle of this
// radius. At radius 100 a step is at most 360 / 45 = 8 degrees, so a 90 degree sweep takes
// ceil(11.25) = 12. The pivot must already be a vertex of this mesh.
void ShapeMesh::AddArcFan(int pivot, Vec2 center, Vec2 from, float sweep, float radius, Color color) {
    float maxStep = kTwoPi / static_cast<float>(CircleSegments(radius));
    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / maxStep)));
    Vec2 arm = from - center;
    int prev = AddVertex(from, color);
    for (int k = 1; k <= steps; ++k) {
        // Working each angle out from the whole sweep keeps rounding errors from adding up. A
        // negative sweep turns the other way.
        float angle = sweep * static_cast<float>(k) / static_cast<float>(steps);
        float c = std::cos(angle);
        float s = std::sin(angle);
        int cur = AddVertex(center + Vec2{arm.x * c - arm.y * s, arm.x * s + arm.y * c}, color);
        AddTriangle(pivot, prev, cur);
        prev = cur;
    }
}

// Works in three passes: lay out a quad per segment, then move inner corners and add outer arcs at
// the bends, then emit the quads. The quads come last because the second pass still edits their
// corners.
void ShapeMesh::AddLineStrip(std::span<const Vec2> points, float width, Color color, bool closed) {
    const float hw = width * 0.5f;
    if (!(hw > 0.0f) || !std::isfinite(hw)) {
        return;
    }
    Weld(points, kLineWeldDistance, m_scratch);
    const int n = static_cast<int>(m_scratch.size());
    if (n < 2) {
        return;
    }
    // Closing two points would lay a second segment over the first.
    if (n < 3) {
        closed = false;
    }
    const int segmentCount = closed ? n : n - 1;
    m_segments.resize(static_cast<size_t>(segmentCount));
    for (int s = 0; s < segmentCount; ++s) {
        Vec2 a = m_scratch[static_cast<size_t>(s)];
        Vec2 b = m_scratch[static_cast<size_t>((s + 1) % n)];
        Segment& seg = m_segments[static_cast<size_t>(s)];
        seg.length = (b - a).Length();
        // Welding left neighbouring points more than kLineWeldDistance apart, so the length is not
        // zero.
        seg.dir = (b - a) / seg.length;
        seg.normal = {-seg.dir.y, seg.dir.x};
        seg.startLeft = a + seg.normal * hw;
        seg.startRight = a - seg.normal * hw;
        seg.endLeft = b + seg.normal * hw;
        seg.endRight = b - seg.normal * hw;
    }

    // An open strip bends at its inner points alone. In a closed one joint 0 links the last
    // segment to the first, which the modulo below takes care of.
    const int firstJoint = closed ? 0 : 1;
    const int lastJoint = closed ? n - 1 : n - 2;
    for (int j = firstJoint; j <= lastJoint; ++j) {
        Segment& in = m_segments[static_cast<size_t>((j + segmentCount - 1) % segmentCount)];
        Segment& out = m_segments[static_cast<size_t>(j % segmentCount)];
        Vec2 p = m_scratch[static_cast<size_t>(j)];
        float turn = Cross(in.dir, out.dir);
        float along = Vec2::Dot(in.dir, out.dir);
        // A line that doubles back also has a cross product near zero; the test on `along` keeps
        // it from passing as straight.
        if (std::fabs(turn) < 1e-4f && along > 0.0f) {
            continue; // straight on: the quads already meet edge to edge
        }
        // The outside of the bend is to the right of a left turn and to the left of a right turn.
        float outer = turn > 0.0f ? -1.0f : 1.0f;

        // Both inner edges end at the point where they cross, unless that point lies further back
        // than half of either segment (then the quads overlap instead).
        bool mitred = false;
        Vec2 inner = p;
        Vec2 bisector = in.normal + out.normal;
        float bisectorLength = bisector.Length();
        // When the line nearly reverses, the two normals cancel and the bisector has no usable
        // direction; inner then stays at p.
        if (bisectorLength > 1e-3f) {
            bisector = bisector / bisectorLength;
            float cosHalf = Vec2::Dot(bisector, in.normal);
            if (cosHalf > 1e-3f) {
                // The inner edges cross on the bisector at hw / cosHalf from p. For a right angle
                // and hw = 5 that is 7.07, and back = sqrt(50 - 25) = 5, so both segments must be
                // at least 10 long.
                float miter = hw / cosHalf;
                float back = std::sqrt(std::max(0.0f, miter * miter - hw * hw));
                // A segment may be cut at both ends; holding each cut to half its length keeps the
                // two from passing each other.
                if (back <= 0.5f * std::min(in.length, out.length)) {
                    mitred = true;
                    inner = p - bisector * (outer * miter);
                }
            }
        }
        if (mitred) {
            if (outer < 0.0f) {
                in.endLeft = inner;
                out.startLeft = inner;
            } else {
                in.endRight = inner;
                out.startRight = inner;
            }
        }
        Vec2 from = in.normal * outer;
        Vec2 to = out.normal * outer;
        // The signed angle between the outer normals: going right and then towards +y gives from =
        // (0, -1), to = (1, 0) and a sweep of +90 degrees.
        float sweep = std::atan2(Cross(from, to), Vec2::Dot(from, to));
        // The fan starts at the inner point because the mitred quads end on lines from there to
        // the outer corners. Starting at p would leave two slivers uncovered.
        int pivot = AddVertex(inner, color);
        AddArcFan(pivot, p, p + from * hw, sweep, hw, color);
    }

    for (const Segment& seg : m_segments) {
        int sl = AddVertex(seg.startLeft, color);
        int sr = AddVertex(seg.startRight, color);
        int er = AddVertex(seg.endRight, color);
        int el = AddVertex(seg.endLeft, color);
        AddTriangle(sl, sr, er);
        AddTriangle(sl, er, el);
    }
}

} // namespace kast
