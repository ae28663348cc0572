#pragma once

#include "platform/core/component.h"

namespace kast {

// What every enemy shares: melee fighters, archers and monsters.
class EnemyBase : public Component {
public:
};

} // namespace kast
