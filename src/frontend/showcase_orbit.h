#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// Moves its object round a circle about where it started: the showcase scene's trail draws a
// finger-like loop with it.
class ShowcaseOrbit : public Component {
public:
    float radius = 1.0f;       // world units
    float turnsPerSecond = 0.5f;

    void Describe(Fields& f) override {
        f("radius", radius);
        f("turnsPerSecond", turnsPerSecond);
    }
    void Start() override { m_centre = transform().localPosition(); }
    void Update(float dt) override;

private:
    Vec2 m_centre;
    float m_angle = 0.0f;
};

} // namespace kast
