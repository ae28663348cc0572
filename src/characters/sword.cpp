/*
 * Casts a short line below the sword on each physics step and keeps the result in hitDown, which
 * contacts read to tell a falling sword from a resting one. Triggers and collisions share one
 * handler, which ignores contacts once the hero is dead. It deals with the hero first, so a touch
 * that arms it counts before the hostage is tested.
 */
#include "characters/sword.h"

#include "characters/character_support.h"
#include "characters/enemy_base.h"
#include "characters/hostage_manager.h"
#include "characters/player_manager.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/physics_2d.h"
#include "platform/physics/rigid_body_2d.h"

namespace kast {

void Sword::Describe(Fields& f) {
    f("lmMapObject", lmMapObject);
    f("rig2d", rig2d);
}

void Sword::Awake() {
    if (!rig2d) {
        rig2d = GetComponent<RigidBody2D>();
    }
}

void Sword::FixedUpdate() {
    Vec2 p = transform().localPosition();
    // At local y 5 the line runs from 2.65 down to 2.40.
    _vStartHitDown = {p.x, p.y - kGroundCheckTop};
    _vEndHitDown = {p.x, p.y - kGroundCheckBottom};
    hitDown = Physics2D::LineCast(_vStartHitDown, _vEndHitDown, lmMapObject);
}

void Sword::OnTriggerEnter2D(Collider2D& other) {
    OnContactEnter(other);
}

void Sword::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContactEnter(*collision.collider);
    }
}

void Sword::OnContactEnter(Collider2D& other) {
    PlayerManager* hero = PlayerManager::Instance;
    if (hero != nullptr && hero->pState == PlayerManager::P_STATE::DIE) {
        return;
    }
    if (hero != nullptr && other.gameObject().CompareTag(HeroContact::kBodyTag)) {
        if (rig2d) {
            rig2d->SetBodyType(RigidBody2D::BodyType::Kinematic); // it stops falling
        }
        hero->OnTakeSword(transform());
    }
    if (HostageManager* hostage = characters::Owner<HostageManager>(other)) {
        _hHostage = hostage;
        // An armed hero spares the hostage, but not an enemy below; with no hero at all the
        // hostage can die.
        if (IsCanKilling() && (hero == nullptr || !hero->isTakeSword)) {
            hostage->OnDie_(false);
        }
    }
    if (EnemyBase* enemy = characters::Owner<EnemyBase>(other)) {
        _eEnemy = enemy;
        if (IsCanKilling()) {
            enemy->OnDie_();
        }
    }
}

} // namespace kast
