/*
 * Moves a puff of gas in straight legs, turning it at the end of each, and kills a hero in play
 * who touches it unless the level is already won.
 */
#include "mechanics/gas_controller.h"

#include "game/game_manager.h"
#include "mechanics/hero_contact.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"

namespace kast {

void GasController::OnUpdate(float deltaTime) {
    Unit::OnUpdate(deltaTime);
    timeFly -= deltaTime;
    if (timeFly > 0.0f) {
        return;
    }
    if (RigidBody2D* body = rid.Get()) {
        // The launch uses the rotation picked at the previous turn. The new rotation is set only
        // after it, so it steers the next leg and not this one.
        const Vec2 up = transform().TransformDirection({0.0f, 1.0f}).Normalized();
        body->SetVelocity(up * speedMove);
    }
    transform().SetRotation(static_cast<float>(Random::Range(-360, 360)));
    timeFly = kFlyInterval;
}

void GasController::OnContact(Collider2D& other) {
    if (!Tagged(other, HeroContact::kBodyTag)) {
        return;
    }
    HeroContact* hero = HeroContact::Current();
    GameManager* gm = GameManager::Instance;
    if (hero != nullptr && hero->InPlay() && gm != nullptr && gm->gameState != GameManager::GAMESTATE::WIN) {
        hero->OnPlayerDie(true);
    }
}

} // namespace kast
