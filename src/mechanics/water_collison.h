#pragma once

#include "mechanics/unit.h"

namespace kast {

// A drop of water: touching lava turns both into stone; touching stone turns the water to stone.
class WaterCollison : public Unit {
public:
    WaterCollison() { _spawnType = SPAWNTYPE::WATER; }

protected:
    void OnContact(Collider2D& other) override;
};

} // namespace kast
