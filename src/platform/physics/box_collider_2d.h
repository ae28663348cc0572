#pragma once

#include "platform/physics/collider_2d.h"

namespace kast {

// A rectangle centred on the offset: pins, walls, platforms.
class BoxCollider2D : public Collider2D {
public:
    Vec2 size() const { return m_size; } // local units, before the object's scale
    void SetSize(Vec2 size);
    // Rounds the corners; the box grows by this much on every side.
    float edgeRadius() const { return m_edgeRadius; }
    void SetEdgeRadius(float radius);

    void Describe(Fields& f) override;

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    Vec2 m_size{1.0f, 1.0f};
    float m_edgeRadius = 0.0f;
};

} // namespace kast
