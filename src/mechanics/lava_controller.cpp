/*
 * Settles a lava drop's contacts: petrifying stone starts its change through ChangeStone, and a
 * hero in play who touches lava that has not begun to turn dies, unless the level is already won.
 */
#include "mechanics/lava_controller.h"

#include "game/game_manager.h"
#include "mechanics/hero_contact.h"
#include "platform/core/scene_object.h"

namespace kast {

void LavaController::OnContact(Collider2D& other) {
    if (IsPetrifyingStone(other)) {
        ChangeStone();
    }
    // Lava that has begun to turn no longer burns.
    if (activeChangeStone || !Tagged(other, HeroContact::kBodyTag)) {
        return;
    }
    HeroContact* hero = HeroContact::Current();
    GameManager* gm = GameManager::Instance;
    if (hero != nullptr && hero->InPlay() && gm != nullptr && gm->gameState != GameManager::GAMESTATE::WIN) {
        hero->OnPlayerDie(true);
    }
}

} // namespace kast
