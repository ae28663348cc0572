/*
 * Drives a character's skeleton on track 0, passes on its animation completions and carries out
 * the hostage's death. Awake settles which renderer is used, and the other methods do nothing to
 * the animation without one. The completion callback is stored apart from the listener that calls
 * it, so the listener can be attached again when ChoosePlayer changes the skeleton.
 */
#include "characters/chars_base.h"

#include "characters/character_support.h"
#include "characters/player_manager.h"
#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "platform/anim/animation_state.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/skeleton_renderer.h"

namespace kast {

void CharsBase::Describe(Fields& f) {
    f("skull", skull);
    f("_charType", _charType, kCharTypeNames);
    f("sdaP1", sdaP1);
    f("sdaP2", sdaP2);
    f("saPlayer", saPlayer);
    f("str_idle", str_idle);
    f("str_Win", str_Win);
    f("str_Lose", str_Lose);
    f("str_Win2", str_Win2);
}

void CharsBase::Awake() {
    if (!saPlayer) {
        saPlayer = GetComponent<SkeletonRenderer>();
    }
    if (saPlayer) {
        characters::TakeFacingFromObject(*saPlayer);
    } else {
        log::Error("\"", gameObject().name, "\" has no skeleton; it cannot be seen or animated");
    }
}

void CharsBase::PlayAnim(const std::string& anim_, bool isLoop) {
    if (saPlayer) {
        saPlayer->state().SetAnimation(0, anim_, isLoop);
    }
}

void CharsBase::ChoosePlayer(int i) {
    if (i != 0 && i != 1) {
        return;
    }
    const std::string& file = i == 0 ? sdaP1 : sdaP2;
    if (!saPlayer || file.empty()) {
        log::Warning("\"", gameObject().name, "\" has no skeleton ", i, " to choose");
        return;
    }
    saPlayer->SetSkeletonFile(file);
    // The new skeleton file may come with a new animation state, which would not have the listener
    // yet.
    Listen();
    saPlayer->state().SetAnimation(0, str_idle, true);
}

void CharsBase::ListenForCompletion(std::function<void(TrackEntry&)> onComplete) {
    m_onComplete = std::move(onComplete);
    Listen();
}

void CharsBase::Listen() {
    if (!saPlayer || !m_onComplete) {
        return;
    }
    AnimationState& state = saPlayer->state();
    // Renderer and state both unchanged means the listener is still attached. A second one would
    // report each completion twice; a newly stored callback needs none, since the listener reads
    // m_onComplete when it fires.
    if (m_listening == saPlayer.Get() && m_listeningState == &state) {
        return;
    }
    Ref<CharsBase> self(this);
    m_listener = state.AddCompleteListener([self](TrackEntry& entry) {
        if (self && self->m_onComplete) {
            self->m_onComplete(entry);
        }
    });
    m_listening = saPlayer;
    m_listeningState = &state;
}

void CharsBase::OnDestroy() {
    // The listener number belongs to the state that issued it, so it is handed back only while the
    // renderer still has that state.
    if (m_listening && m_listeningState == &m_listening->state()) {
        m_listening->state().RemoveListener(m_listener);
    }
}

void CharsBase::OnDie_(bool effect) {
    GameManager* gm = GameManager::Instance;
    // Without a game manager the level counts as not won, so the hostage can still die.
    bool won = gm != nullptr && gm->gameState == GameManager::GAMESTATE::WIN;
    if (_charType == CHAR_TYPE::HOSTAGE && !won) {
        _charStage = CHAR_STATE::DIE;
        if (gm != nullptr) {
            // LOSE is set before the hero and the level are told, so both already find the level
            // lost when their calls run.
            gm->gameState = GameManager::GAMESTATE::LOSE;
        }
        PlayAnim(str_Lose, false);
        if (PlayerManager* hero = PlayerManager::Instance) {
            hero->OnPlayerDie(effect);
        }
        if (MapLevelManager* level = MapLevelManager::Instance) {
            level->OnLose();
        }
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acPrincessDie);
    }
}

} // namespace kast
