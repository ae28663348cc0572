#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

// A spinning blade: kills the hero on touch, whatever the hero is doing, until the level is won.
class Saw : public Component {
public:
    static constexpr float kDegreesPerUnit = 10.0f; // degrees per second for RotationSpeed 1

    float RotationSpeed = 1.0f; // negative turns clockwise

    void Describe(Fields& f) override { f("RotationSpeed", RotationSpeed); }
    void Update(float dt) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

private:
    void OnContact(Collider2D& other);
};

} // namespace kast
