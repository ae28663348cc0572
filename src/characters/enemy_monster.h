#pragma once

#include "characters/enemy_base.h"

namespace kast {

// A big brute that guards its ground: it rears up at a target it sees but does not chase it, and
// strikes whatever comes within its reach. Everything it does is EnemyBase's, chosen by `enemyType`.
class EnemyMonster : public EnemyBase {
public:
    EnemyMonster() { enemyType = ENEMY_TYPE::MONSTER; }
};

} // namespace kast
