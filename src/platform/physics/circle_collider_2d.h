#pragma once

#include "platform/physics/collider_2d.h"

namespace kast {

// A disc centred on the offset: matter particles, heads, wheels. Under a non-uniform scale the
// larger axis scale sets the radius.
class CircleCollider2D : public Collider2D {
public:
    float radius() const { return m_radius; } // local units, before the object's scale
    void SetRadius(float radius);

    void Describe(Fields& f) override;

protected:
    void BuildShapes(const Affine2& toBody, ShapeSink& sink) const override;

private:
    float m_radius = 0.5f;
};

} // namespace kast
