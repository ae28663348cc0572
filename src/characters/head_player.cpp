/*
 * Kills the hero through PlayerManager when a stone, lava or an object named Sword touches the
 * head, by trigger or by collision, unless the level is already lost.
 */
#include "characters/head_player.h"

#include "characters/player_manager.h"
#include "game/game_manager.h"
#include "game/utils.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"

namespace kast {

namespace {
constexpr const char* kSwordName = "Sword";
} // namespace

void HeadPlayer::Describe(Fields& f) {
    f("pPlayer", pPlayer);
}

void HeadPlayer::Awake() {
    if (!pPlayer) {
        pPlayer = gameObject().GetComponentInParent<PlayerManager>();
    }
}

void HeadPlayer::OnTriggerEnter2D(Collider2D& other) {
    OnContactEnter(other);
}

void HeadPlayer::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContactEnter(*collision.collider);
    }
}

void HeadPlayer::OnContactEnter(Collider2D& other) {
    if (!pPlayer) {
        return;
    }
    const SceneObject& o = other.gameObject();
    // Asked afresh before each kill, so a loss recorded during the first OnPlayerDie call would
    // stop the second. Without a GameManager nothing counts as lost, and the hero can still die.
    auto lost = [] {
        GameManager* gm = GameManager::Instance;
        return gm != nullptr && gm->gameState == GameManager::GAMESTATE::LOSE;
    };
    if ((o.CompareTag(Utils::TAG_STONE) || o.name == kSwordName) && !lost()) {
        pPlayer->OnPlayerDie(true);
    }
    if (o.CompareTag(Utils::TAG_LAVA) && !lost()) {
        pPlayer->OnPlayerDie(true);
    }
}

} // namespace kast
