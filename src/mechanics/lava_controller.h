#pragma once

#include "mechanics/unit.h"

namespace kast {

// A drop of lava: kills the hero on touch and turns into stone on touching stone. Its hot skin,
// a child trigger tagged "Trap_Lava", is what water, gems and the chest react to.
class LavaController : public Unit {
public:
    LavaController() { _spawnType = SPAWNTYPE::LAVA; }

protected:
    void OnContact(Collider2D& other) override;
};

} // namespace kast
