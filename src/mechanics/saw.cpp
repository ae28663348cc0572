/*
 * Turns the blade each frame and passes both trigger and solid contacts to one check, so the
 * collider can be of either kind. The check needs the hero's body tag and a game manager whose
 * state is not WIN.
 */
#include "mechanics/saw.h"

#include "game/game_manager.h"
#include "mechanics/hero_contact.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"

namespace kast {

void Saw::Update(float dt) {
    // Scaled by frame time, so the speed does not depend on the frame rate: RotationSpeed 36 gives
    // 360 degrees, one full turn, per second.
    transform().SetLocalRotation(transform().localRotation() + kDegreesPerUnit * RotationSpeed * dt);
}

void Saw::OnTriggerEnter2D(Collider2D& other) {
    OnContact(other);
}

void Saw::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContact(*collision.collider);
    }
}

void Saw::OnContact(Collider2D& other) {
    GameManager* gm = GameManager::Instance;
    if (!other.gameObject().CompareTag(HeroContact::kBodyTag) || gm == nullptr ||
        gm->gameState == GameManager::GAMESTATE::WIN) {
        return;
    }
    if (HeroContact* hero = HeroContact::Current()) {
        hero->OnPlayerDie(true);
    }
}

} // namespace kast
