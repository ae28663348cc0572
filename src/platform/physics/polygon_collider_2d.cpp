/*
 * Keeps an outline in the collider's local space and hands it to the shape sink in the body's
 * frame, as one polygon that may be concave.
 */
#include "platform/physics/polygon_collider_2d.h"

#include "platform/core/log.h"
#include "platform/physics/live_field.h"
#include "platform/physics/shape_sink.h"

namespace kast {

PolygonCollider2D::PolygonCollider2D()
    : m_points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
    if (points != m_points) {
        m_points = std::move(points);
        ShapeChanged();
    }
}

void PolygonCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    DescribeLive(f, "points", m_points, [this](const std::vector<Vec2>& v) { SetPoints(v); });
}

void PolygonCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    if (m_points.size() < 3) {
        log::Warning("polygon collider on '", name(), "': ", m_points.size(), " points make no outline");
        return;
    }
    std::vector<Vec2> outline;
    outline.reserve(m_points.size());
    for (Vec2 p : m_points) {
        // The offset is added before the mapping, so it is measured in the same local space as the
        // points and goes through the same transform.
        outline.push_back(toBody.Apply(p + offset()));
    }
    sink.AddPolygon(outline);
}

} // namespace kast
