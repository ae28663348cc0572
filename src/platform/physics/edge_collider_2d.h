#pragma once

#include "platform/physics/collider_2d.h"

#include <vector>

namespace kast {

// An open line through its points, solid from both sides: floors, slopes, the bottom edge.
class EdgeCollider2D : public Collider2D {
public:
    EdgeCollider2D();

    const std::vector<Vec2>& points() const { return m_points; } // local, at least two
    void SetPoints(std::vector<Vec2> points);
    // Thickens the line by this much on each side.
    float edgeRadius() const { return m_edgeRadius; }
    void SetEdgeRadius(float radius);

    void Describe(Fields& f) override;

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    std::vector<Vec2> m_points;
    float m_edgeRadius = 0.0f;
};

} // namespace kast
