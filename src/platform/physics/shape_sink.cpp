/*
 * Turns outlines, circles and segments into Box2D shapes and passes them to Add(), counting each
 * one in m_added. Input that Box2D could not use is refused with a warning before a shape is made.
 * Outlines are first split into convex pieces, which are then checked one by one, so a refused
 * piece does not stop the rest.
 */
#include "platform/physics/shape_sink.h"

#include "platform/core/log.h"
#include "platform/physics/polygon_decomposition.h"

#include <box2d/box2d.h>
#include <cmath>
#include <vector>

namespace kast {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A radius that is not finite, or is no larger than Box2D's own polygon skin, gives that skin, so
// shapes never get a thinner one.
float SkinRadius(float radius) {
    return std::isfinite(radius) && radius > b2_polygonRadius ? radius : b2_polygonRadius;
}

} // namespace

void ShapeSink::AddConvexPolygon(std::span<const Vec2> points, float radius) {
    if (points.size() < 3 || points.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
        log::Warning("collider on '", m_owner, "': a convex piece needs 3..", b2_maxPolygonVertices,
                     " points, has ", points.size(), "; piece skipped");
        return;
    }
    // The engine merges points closer than half a slop and needs a real area; check both here,
    // because it would otherwise put a 2 x 2 box in the polygon's place.
    const float weld = 0.5f * b2_linearSlop;
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!Finite(points[i])) {
            log::Warning("collider on '", m_owner, "': a point is not a number; piece skipped");
            return;
        }
        // Compares all pairs, not just neighbours, as Box2D does when it merges points. The vertex
        // limit above keeps this short.
        for (size_t j = i + 1; j < points.size(); ++j) {
            if ((points[i] - points[j]).LengthSquared() < weld * weld) {
                log::Warning("collider on '", m_owner, "': two points almost coincide; piece skipped");
                return;
            }
        }
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % points.size()];
        // Adds the signed area edge by edge: the square (0, 0), (1, 0), (1, 1), (0, 1) gives 0 +
        // 0.5 + 0.5 + 0 = 1.
        area += 0.5 * (static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y);
    }
    // The sign is ignored, so either winding passes; b2PolygonShape::Set() orders the points
    // itself.
    if (std::fabs(area) < static_cast<double>(b2_linearSlop) * b2_linearSlop) {
        log::Warning("collider on '", m_owner, "': a piece has no area; piece skipped");
        return;
    }
    b2Vec2 verts[b2_maxPolygonVertices];
    for (size_t i = 0; i < points.size(); ++i) {
        verts[i].Set(points[i].x, points[i].y);
    }
    b2PolygonShape shape;
    shape.Set(verts, static_cast<int32>(points.size()));
    shape.m_radius = SkinRadius(radius);
    Add(shape);
    ++m_added;
}

void ShapeSink::AddPolygon(std::span<const Vec2> points, float radius) {
    std::vector<std::vector<Vec2>> pieces = SplitIntoConvex(points, b2_maxPolygonVertices);
    if (pieces.empty()) {
        log::Warning("collider on '", m_owner, "': the outline of ", points.size(),
                     " points is not a simple polygon with an area; no shape");
        return;
    }
    for (const auto& piece : pieces) {
        // A piece can still be refused here, because the splitter merges points only within
        // 0.0001, less than half of Box2D's usual slop.
        AddConvexPolygon(piece, radius);
    }
}

void ShapeSink::AddCircle(Vec2 centre, float radius) {
    // The finite test is separate because a NaN radius compares false with the slop and would pass
    // as large enough.
    if (!Finite(centre) || !std::isfinite(radius) || radius < b2_linearSlop) {
        log::Warning("collider on '", m_owner, "': circle of radius ", radius, " is too small; skipped");
        return;
    }
    b2CircleShape shape;
    shape.m_p.Set(centre.x, centre.y);
    shape.m_radius = radius;
    Add(shape);
    ++m_added;
}

void ShapeSink::AddEdge(Vec2 a, Vec2 b, float radius) {
    if (!Finite(a) || !Finite(b) || (b - a).LengthSquared() < b2_linearSlop * b2_linearSlop) {
        log::Warning("collider on '", m_owner, "': an edge segment is shorter than ", b2_linearSlop,
                     "; skipped");
        return;
    }
    b2EdgeShape shape;
    // A two-sided edge collides from both sides, so the order of a and b does not matter.
    shape.SetTwoSided(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
    shape.m_radius = SkinRadius(radius);
    Add(shape);
    ++m_added;
}

} // namespace kast
