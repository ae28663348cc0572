#include "frontend/showcase_orbit.h"

#include <cmath>

#include "platform/core/scene_object.h"

namespace kast {

void ShowcaseOrbit::Update(float dt) {
    m_angle += dt * turnsPerSecond * 2.0f * kPi;
    // A figure of eight reads more like a swipe than a plain circle.
    transform().SetLocalPosition(m_centre + Vec2{std::sin(m_angle) * radius, std::sin(2.0f * m_angle) * radius * 0.4f});
}

} // namespace kast
