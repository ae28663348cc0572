/*
 * Stores a checked radius and hands the sink one circle with its centre moved into body space.
 * SetRadius asks for a rebuild only when the value really changes.
 */
#include "platform/physics/circle_collider_2d.h"

#include "platform/core/log.h"
#include "platform/physics/live_field.h"
#include "platform/physics/shape_sink.h"

#include <cmath>

namespace kast {

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        log::Warning("circle collider on '", name(), "': radius ", radius, " is not usable; kept");
        return;
    }
    if (radius != m_radius) {
        m_radius = radius;
        ShapeChanged();
    }
}

void CircleCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    DescribeLive(f, "radius", m_radius, [this](float v) { SetRadius(v); });
}

void CircleCollider2D::BuildShapes(const Affine2& toBody, ShapeSink& sink) const {
    // RadiusScale picks the larger axis because a circle cannot become an ellipse: radius 0.5
    // under scale (2, 3) becomes 1.5.
    sink.AddCircle(toBody.Apply(offset()), m_radius * RadiusScale(toBody));
}

} // namespace kast
