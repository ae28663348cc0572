/*
 * Builds outlines and answers geometric questions about polygons, boxes and affine maps, keeping
 * no state between calls. Functions with an `out` vector replace its content. Polygons are read as
 * closed rings, with the last point linked to the first, so callers must not repeat the first
 * point at the end. Winding decides the sign of SignedArea and which side ClipToConvex keeps;
 * IsConvex, Contains and DistanceToEdge accept either direction.
 */
#include "platform/render/shape_paths.h"

#include "platform/render/shape_mesh.h"

#include <algorithm>
#include <cmath>

namespace kast::shape_paths {

namespace {
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
} // namespace

// The outline is made around the origin and moved to center last, so the turn goes round the
// middle of the shape.
void RoundedRect(Vec2 center, Vec2 size, float radius, float degrees, int cornerSegments,
                 std::vector<Vec2>& out) {
    out.clear();
    Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    if (r <= 1e-6f) {
        out.insert(out.end(), {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
    } else {
        int steps = std::max(cornerSegments, 1);
        const Vec2 corners[4] = {{half.x - r, -half.y + r},
                                 {half.x - r, half.y - r},
                                 {-half.x + r, half.y - r},
                                 {-half.x + r, -half.y + r}};
        for (int corner = 0; corner < 4; ++corner) {
            float start = -90.0f + 90.0f * static_cast<float>(corner);
            // Both ends of the arc are included: 2 steps give 3 points a corner and 12 in all, or
            // 10 for a wide capsule, where two pairs of arcs meet.
            for (int i = 0; i <= steps; ++i) {
                float angle = (start + 90.0f * static_cast<float>(i) / static_cast<float>(steps)) * kDeg2Rad;
                Vec2 p = corners[corner] + Vec2{std::cos(angle), std::sin(angle)} * r;
                // Where two corners meet on a capsule's flat-less side, the point would repeat.
                if (out.empty() || (p - out.back()).LengthSquared() > 1e-12f) {
                    out.push_back(p);
                }
            }
        }
        // The loop compares with the previous point alone. In a tall capsule the last arc ends
        // where the first began, and that repeat is removed here.
        if (out.size() > 1 && (out.front() - out.back()).LengthSquared() <= 1e-12f) {
            out.pop_back();
        }
    }
    for (Vec2& p : out) {
        p = (degrees != 0.0f ? p.Rotated(degrees) : p) + center;
    }
}

void Circle(Vec2 center, float radius, int segments, std::vector<Vec2>& out) {
    out.clear();
    int n = std::max(segments, 3);
    for (int i = 0; i < n; ++i) {
        float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(center + Vec2{std::cos(angle), std::sin(angle)} * radius);
    }
}

// Rounds the quarter up: radius 100 needs 45 segments for a circle, so (45 + 3) / 4 = 12 steps a
// corner.
int CornerSegments(float pixelRadius) {
    return std::max(2, (ShapeMesh::CircleSegments(pixelRadius) + 3) / 4);
}

// The root of the area factor: stretching by 2 one way and 8 the other gives 4. The absolute value
// lets mirrored maps through.
float LengthScale(const Affine2& m) {
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

// Circles survive when the two axis vectors are equally long and at right angles. Both tolerances
// are relative, so the answer does not depend on the zoom.
bool KeepsCircles(const Affine2& m) {
    float l1 = std::hypot(m.a, m.b);
    float l2 = std::hypot(m.c, m.d);
    float largest = std::max(l1, l2);
    return std::fabs(l1 - l2) <= 1e-3f * largest && std::fabs(m.a * m.c + m.b * m.d) <= 1e-3f * l1 * l2;
}

// Either the cross terms vanish or the diagonal ones do, the latter being a quarter turn that
// swaps the axes.
bool KeepsAxes(const Affine2& m) {
    float scale = std::max({std::fabs(m.a), std::fabs(m.b), std::fabs(m.c), std::fabs(m.d)});
    float eps = 1e-4f * scale;
    return (std::fabs(m.b) <= eps && std::fabs(m.c) <= eps) ||
           (std::fabs(m.a) <= eps && std::fabs(m.d) <= eps);
}

Bounds BoundsOf(std::span<const Vec2> points) {
    if (points.empty()) {
        return {};
    }
    // Starting from the first point instead of an empty box keeps the origin out of the result.
    Bounds box{points[0], points[0]};
    for (Vec2 p : points) {
        box.Encapsulate(p);
    }
    return box;
}

// Mapping the corners is enough for an affine map, but the box can grow: a 2 by 2 box turned 45
// degrees gets one about 2.83 wide.
Bounds Transformed(const Bounds& local, const Affine2& m) {
    const Vec2 corners[4] = {local.min, {local.max.x, local.min.y}, local.max, {local.min.x, local.max.y}};
    Bounds box{m.Apply(corners[0]), m.Apply(corners[0])};
    for (Vec2 c : corners) {
        box.Encapsulate(m.Apply(c));
    }
    return box;
}

// Positive for counter-clockwise outlines, zero for an empty one.
float SignedArea(std::span<const Vec2> polygon) {
    float area = 0.0f;
    for (size_t i = 0, n = polygon.size(); i < n; ++i) {
        area += Cross(polygon[i], polygon[(i + 1) % n]);
    }
    return area * 0.5f;
}

// Checks that the turns share one sign and skips straight ones. It looks at nothing else, so it
// relies on an outline that does not cross itself.
bool IsConvex(std::span<const Vec2> polygon) {
    size_t n = polygon.size();
    if (n < 3) {
        return false;
    }
    float sign = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float turn = Cross(polygon[(i + 1) % n] - polygon[i], polygon[(i + 2) % n] - polygon[(i + 1) % n]);
        if (std::fabs(turn) < 1e-9f) {
            continue;
        }
        if (sign == 0.0f) {
            sign = turn;
        } else if ((turn > 0.0f) != (sign > 0.0f)) {
            return false;
        }
    }
    return true;
}

bool Contains(std::span<const Vec2> polygon, Vec2 p) {
    bool inside = false;
    for (size_t i = 0, n = polygon.size(), j = n - 1; i < n; j = i++) {
        Vec2 a = polygon[i];
        Vec2 b = polygon[j];
        // Counts edges crossed by a ray towards +x; an odd count is inside. Comparing with > at
        // both ends counts a shared corner once and skips horizontal edges, which would divide by
        // zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

float DistanceToEdge(std::span<const Vec2> polygon, Vec2 p) {
    float best = 1e30f;
    for (size_t i = 0, n = polygon.size(); i < n; ++i) {
        Vec2 a = polygon[i];
        Vec2 ab = polygon[(i + 1) % n] - a;
        float len2 = ab.LengthSquared();
        // Clamping t keeps the nearest point on the edge itself. An edge without length counts as
        // a point, and an outline without points returns 1e30.
        float t = len2 > 0.0f ? mathf::Clamp01(Vec2::Dot(p - a, ab) / len2) : 0.0f;
        best = std::min(best, Vec2::Distance(p, a + ab * t));
    }
    return best;
}

// Cuts the subject by one clip edge after another, keeping the left side. Since out is written
// last, it may be the vector that subject or clip views.
void ClipToConvex(std::span<const Vec2> subject, std::span<const Vec2> clip, std::vector<Vec2>& out) {
    std::vector<Vec2> current(subject.begin(), subject.end());
    std::vector<Vec2> next;
    for (size_t e = 0, n = clip.size(); e < n && !current.empty(); ++e) {
        Vec2 a = clip[e];
        Vec2 edge = clip[(e + 1) % n] - a;
        next.clear();
        for (size_t i = 0, m = current.size(); i < m; ++i) {
            Vec2 p = current[i];
            Vec2 q = current[(i + 1) % m];
            float dp = Cross(edge, p - a);
            float dq = Cross(edge, q - a);
            if (dp >= 0.0f) {
                next.push_back(p);
            }
            if ((dp >= 0.0f) != (dq >= 0.0f)) {
                // One of dp and dq is negative and the other is not, so the divisor is not zero: 1
                // and -3 cut at 0.25 of the way. A p exactly on the line can be added twice;
                // AddPolygon welds such repeats.
                next.push_back(p + (q - p) * (dp / (dp - dq)));
            }
        }
        current.swap(next);
    }
    out = current.size() >= 3 ? std::move(current) : std::vector<Vec2>{};
}

} // namespace kast::shape_paths
