#pragma once

#include "characters/enemy_base.h"

namespace kast {

// A fighter with a club: runs at the hero or the hostage it sees and strikes within reach.
// Everything it does is EnemyBase's, chosen by `enemyType`.
class EnemyMelee : public EnemyBase {};

} // namespace kast
