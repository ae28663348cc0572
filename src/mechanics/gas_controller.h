#pragma once

#include "mechanics/unit.h"

namespace kast {

// A puff of poisonous gas: drifts a new way every second (driven by its container) and kills the
// hero on touch. Tagged "Trap_Gas", which the hostage and enemies die on.
class GasController : public Unit {
public:
    GasController() { _spawnType = SPAWNTYPE::GAS; }

    static constexpr float kFlyInterval = 1.0f; // seconds between changes of direction

    // Once timeFly runs out: launch along the way it faces, then face a new random way.
    void OnUpdate(float deltaTime) override;

protected:
    void OnContact(Collider2D& other) override;
};

} // namespace kast
