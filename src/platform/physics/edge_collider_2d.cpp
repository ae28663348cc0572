/*
 * Turns a list of local points into a chain of straight edges for the physics body. Both setters,
 * which Describe also goes through when a loaded value differs, call ShapeChanged only on a real
 * change. BuildShapes then reads the points, offset and radius as they stand.
 */
#include "platform/physics/edge_collider_2d.h"

#include "platform/core/log.h"
#include "platform/physics/live_field.h"
#include "platform/physics/shape_sink.h"

#include <cmath>

namespace kast {

EdgeCollider2D::EdgeCollider2D() : m_points{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    if (points != m_points) {
        m_points = std::move(points);
        ShapeChanged();
    }
}

void EdgeCollider2D::SetEdgeRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        log::Warning("edge collider on '", name(), "': edge radius ", radius, " is not usable; kept");
        return;
    }
    if (radius != m_edgeRadius) {
        m_edgeRadius = radius;
        ShapeChanged();
    }
}

void EdgeCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    DescribeLive(f, "points", m_points, [this](const std::vector<Vec2>& v) { SetPoints(v); });
    DescribeLive(f, "edgeRadius", m_edgeRadius, [this](float v) { SetEdgeRadius(v); });
}

// n points give n - 1 edges, so three points make two that share the middle one. The offset is
// added before toBody is applied, so it turns and scales with the line.
void EdgeCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    if (m_points.size() < 2) {
        log::Warning("edge collider on '", name(), "': ", m_points.size(), " points make no line");
        return;
    }
    const float radius = m_edgeRadius * RadiusScale(toBody);
    Vec2 previous = toBody.Apply(m_points[0] + offset());
    for (size_t i = 1; i < m_points.size(); ++i) {
        const Vec2 next = toBody.Apply(m_points[i] + offset());
        sink.AddEdge(previous, next, radius);
        previous = next;
    }
}

} // namespace kast
