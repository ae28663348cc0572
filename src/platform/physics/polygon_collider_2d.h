#pragma once

#include "platform/physics/collider_2d.h"

#include <vector>

namespace kast {

// Any simple outline: level walls, rocks, containers. A concave outline, or one of more than
// eight points, is split into convex pieces, each a fixture of the same collider.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D();

    const std::vector<Vec2>& points() const { return m_points; } // local, either winding
    void SetPoints(std::vector<Vec2> points);

    void Describe(Fields& f) override;

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    std::vector<Vec2> m_points;
};

} // namespace kast
