/*
 * Turns a stone, a chest or a sword touching the head into the death of the enemy that owns it,
 * whether the contact arrives as a trigger or a collision.
 */
#include "characters/head_enemy.h"

#include "characters/enemy_base.h"
#include "game/utils.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"

namespace kast {

void HeadEnemy::Describe(Fields& f) {
    f("enemyBase", enemyBase);
}

void HeadEnemy::Awake() {
    if (!enemyBase) {
        // If no enemy is found here either, OnContactEnter ignores what touches the head.
        enemyBase = gameObject().GetComponentInParent<EnemyBase>();
    }
}

void HeadEnemy::OnTriggerEnter2D(Collider2D& other) {
    OnContactEnter(other);
}

void HeadEnemy::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContactEnter(*collision.collider);
    }
}

void HeadEnemy::OnContactEnter(Collider2D& other) {
    const SceneObject& o = other.gameObject();
    if (enemyBase && (o.CompareTag(Utils::TAG_STONE) || o.CompareTag(Utils::TAG_CHEST) ||
                      o.CompareTag(Utils::TAG_SWORD))) {
        enemyBase->OnDie_(); // a dead enemy ignores it
    }
}

} // namespace kast
