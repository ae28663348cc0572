#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

class EnemyBase;

// The trigger on an enemy's head: a stone, a chest or a sword landing there kills the enemy.
class HeadEnemy : public Component {
public:
    Ref<EnemyBase> enemyBase; // the enemy this head belongs to; the one it is part of when unset

    void Describe(Fields& f) override;
    void Awake() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

private:
    void OnContactEnter(Collider2D& other);
};

} // namespace kast
