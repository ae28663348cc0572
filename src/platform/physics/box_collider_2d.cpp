/*
 * Checks and stores a box's size and edge radius, and turns them into one four-cornered polygon
 * for the shape sink. The setters leave the box alone on unusable or equal values; a real change
 * calls ShapeChanged, and BuildShapes reads the new values when the fixtures are rebuilt.
 */
#include "platform/physics/box_collider_2d.h"

#include "platform/core/log.h"
#include "platform/physics/live_field.h"
#include "platform/physics/shape_sink.h"

#include <cmath>

namespace kast {

void BoxCollider2D::SetSize(Vec2 size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 0.0f || size.y < 0.0f) {
        log::Warning("box collider on '", name(), "': size (", size.x, ", ", size.y, ") is not usable; kept");
        return;
    }
    if (size != m_size) {
        m_size = size;
        ShapeChanged();
    }
}

void BoxCollider2D::SetEdgeRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        log::Warning("box collider on '", name(), "': edge radius ", radius, " is not usable; kept");
        return;
    }
    if (radius != m_edgeRadius) {
        m_edgeRadius = radius;
        ShapeChanged();
    }
}

void BoxCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    DescribeLive(f, "size", m_size, [this](Vec2 v) { SetSize(v); });
    DescribeLive(f, "edgeRadius", m_edgeRadius, [this](float v) { SetEdgeRadius(v); });
}

void BoxCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    const Vec2 h = m_size * 0.5f;
    const Vec2 o = offset();
    // The corners run counter-clockwise from the lower left in local space: size (2, 1) at offset
    // (3, 0) gives (2, -0.5), (4, -0.5), (4, 0.5), (2, 0.5) before toBody is applied.
    const Vec2 corners[4] = {
        toBody.Apply(o + Vec2{-h.x, -h.y}),
        toBody.Apply(o + Vec2{h.x, -h.y}),
        toBody.Apply(o + Vec2{h.x, h.y}),
        toBody.Apply(o + Vec2{-h.x, h.y}),
    };
    sink.AddConvexPolygon(corners, m_edgeRadius * RadiusScale(toBody));
}

} // namespace kast
