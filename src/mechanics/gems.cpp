/*
 * Plays a random appear sound when a gem enters the level, then settles what its contacts mean for
 * the game. Lava removes the gem and lowers the gem count that the game manager holds for the
 * whole level, while the hero's body wins.
 */
#include "mechanics/gems.h"

#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/utils.h"
#include "mechanics/hero_contact.h"
#include "mechanics/object_pooler_manager.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"

namespace kast {

void Gems::Describe(Fields& f) {
    Unit::Describe(f);
    f("_ranIndex", _ranIndex);
}

void Gems::Start() {
    SoundManager* sound = SoundManager::Instance;
    if (sound == nullptr) {
        return;
    }
    // An empty sound list gives no usable index. PlaySoundApear checks the index against the list
    // again after its wait, so nothing is read out of range.
    _ranIndex = Random::Range(0, static_cast<int>(sound->acCoinApear.size()));
    StartRoutine(PlaySoundApear(_ranIndex));
}

Routine Gems::PlaySoundApear(int ranIndex) {
    co_await WaitSeconds{0.1f};
    SoundManager* sound = SoundManager::Instance;
    if (sound != nullptr && ranIndex >= 0 && ranIndex < static_cast<int>(sound->acCoinApear.size())) {
        sound->PlaySound(sound->acCoinApear[static_cast<size_t>(ranIndex)]);
    }
}

void Gems::OnContact(Collider2D& other) {
    GameManager* gm = GameManager::Instance;
    if (Tagged(other, Utils::TAG_LAVA)) {
        if (gm != nullptr) {
            // The count drops before the test, so with totalGems at 3 the third burnt gem loses
            // the level.
            --gm->totalGems;
            HeroContact* hero = HeroContact::Current();
            if (gm->totalGems <= 0 && hero != nullptr && hero->InPlay() &&
                gm->gameState != GameManager::GAMESTATE::WIN) {
                hero->OnPlayerDie(false); // too many gems burnt: the level is lost
            }
        }
        gameObject().SetLayer(0);
        gameObject().SetActive(false);
        // Draws from 0 to 10 pass, so about one burnt gem in nine shows the effect.
        if (Random::Range(0, 100) <= 10 && ObjectPoolerManager::Instance != nullptr) {
            if (ObjectPooler* pool = ObjectPoolerManager::Instance->effectDestroyPooler.Get()) {
                pool->ShowAt(other.transform().position());
            }
        }
    }
    // Unlike the chest, the gem does not set gameState itself; it only tells the hero.
    if (Tagged(other, HeroContact::kBodyTag) && gm != nullptr && gm->gameState != GameManager::GAMESTATE::WIN &&
        gm->gameState != GameManager::GAMESTATE::LOSE) {
        if (HeroContact* hero = HeroContact::Current()) {
            hero->OnWin(true);
        }
    }
}

} // namespace kast
