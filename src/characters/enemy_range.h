#pragma once

#include "characters/enemy_base.h"

namespace kast {

// An archer: shoots at a live target on its sight lines, at any distance. Everything it does is
// EnemyBase's, chosen by `enemyType`.
class EnemyRange : public EnemyBase {
public:
    EnemyRange() { enemyType = ENEMY_TYPE::RANGE; }
};

} // namespace kast
