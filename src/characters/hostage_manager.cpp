/*
 * Plays the hostage's part in winning and losing a level. A touch by the hero wins, unless the
 * level is already lost, and starts a chain: PlayWin, a delay, the str_Win animation, then the
 * looping str_Win2 once that completes. Lava, a trap, an arrow or gas instead kills the hero
 * through PlayerManager and plays her own death. The hero, the game state and the sounds are
 * reached through global instances that may be absent, so they are tested before use.
 */
#include "characters/hostage_manager.h"

#include "characters/player_manager.h"
#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/utils.h"
#include "platform/anim/animation_state.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/render/particle_effect.h"
#include "platform/render/skeleton_renderer.h"

namespace kast {

namespace {

constexpr const char* kTagTrapOther = "Trap_Other";
constexpr const char* kTagArrow = "arrow";
constexpr const char* kArrowName = "arrow";

using GS = GameManager::GAMESTATE;

} // namespace

void HostageManager::Describe(Fields& f) {
    CharsBase::Describe(f);
    f("pheart", pheart);
    f("bloodeffect", bloodeffect);
}

void HostageManager::Start() {
    if (SoundManager::Instance != nullptr) {
        StartRoutine(PlaySoundApear());
    }
    ListenForCompletion([this](TrackEntry&) { OnAnimationComplete(); });
    PlayerManager* hero = PlayerManager::Instance;
    if (hero == nullptr) {
        if (GameManager* gm = GameManager::Instance) {
            gm->gTargetFollow = &gameObject();
        }
    } else if (saPlayer) {
        // Her scale runs opposite to an enemy's: positive faces right. With her at x 2 and the
        // hero at x 6 it becomes 1.
        bool heroOnTheRight = transform().position().x <= hero->transform().position().x;
        saPlayer->skeleton().scaleX = heroOnTheRight ? 1.0f : -1.0f;
    }
}

Routine HostageManager::PlaySoundApear() {
    co_await WaitSeconds{kAppearSoundDelay};
    // Looked up again after the wait, as the manager seen in Start may be gone by now.
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acPrincessApear);
    }
}

void HostageManager::OnTriggerEnter2D(Collider2D& other) {
    OnContactEnter(other);
}

void HostageManager::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContactEnter(*collision.collider);
    }
}

void HostageManager::OnContactEnter(Collider2D& other) {
    SceneObject& o = other.gameObject();
    GameManager* gm = GameManager::Instance;
    PlayerManager* hero = PlayerManager::Instance;
    if (o.CompareTag(HeroContact::kBodyTag)) {
        if (gm != nullptr && gm->gameState == GS::LOSE) {
            return;
        }
        if (gm != nullptr) {
            gm->gameState = GS::WIN;
        }
        if (hero != nullptr) {
            hero->OnWin(true);
        }
        PlayWin();
        return;
    }
    // Traps reach her only while the hero is in play and the level is not won.
    auto mayDie = [gm, hero] { return hero != nullptr && hero->IsInPlay() && (gm == nullptr || gm->gameState != GS::WIN); };
    if (o.CompareTag(Utils::TAG_LAVA) || o.CompareTag(kTagTrapOther) || o.name == kArrowName) {
        // The test that hero is not null sits inside mayDie(), so the call on hero below depends
        // on it.
        if (mayDie()) {
            hero->OnPlayerDie(false);
            PlayDie();
            // The arrow is recognised as deadly by its name but hidden by its tag, so it needs
            // both to vanish on impact.
            if (o.CompareTag(kTagArrow)) {
                o.SetActive(false);
            }
        }
        return;
    }
    if (o.CompareTag(Utils::TAG_GAS) && mayDie()) {
        hero->OnPlayerDie(false);
        PlayDie();
    }
}

void HostageManager::PlayWin() {
    // A repeated touch by the hero comes through here again; the flag keeps the saving show to a
    // single run.
    if (win) {
        return;
    }
    StartRoutine(IEWaitToIdle());
    win = true;
    if (PlayerManager* hero = PlayerManager::Instance; hero != nullptr && saPlayer) {
        bool heroOnTheLeft = hero->transform().position().x < transform().position().x;
        saPlayer->skeleton().scaleX = heroOnTheLeft ? -1.0f : 1.0f;
    }
}

Routine HostageManager::IEWaitToIdle() {
    co_await WaitSeconds{kSavingDelay};
    if (pheart && pheart->gameObject().activeSelf()) {
        co_return; // the saving show has run already
    }
    if (pheart) {
        pheart->gameObject().SetActive(true);
    }
    if (saPlayer) {
        saPlayer->state().SetAnimation(0, str_Win, false);
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acPrincessSave);
    }
}

void HostageManager::OnAnimationComplete() {
    // Only the end of str_Win moves on. Without the name test, the completion of another animation
    // would start str_Win2 as well.
    if (!saPlayer || str_Win.empty() || saPlayer->state().CurrentName(0) != str_Win) {
        return;
    }
    saPlayer->state().SetAnimation(0, str_Win2, true);
    if (PlayerManager* hero = PlayerManager::Instance) {
        hero->OnWin(true); // the hero has won already and only stops again
    }
}

// Has no guard of its own: OnContactEnter asks mayDie() first, so a trap touched after the win
// does not show her death.
void HostageManager::PlayDie() {
    if (saPlayer) {
        saPlayer->state().SetAnimation(0, str_Lose, false);
    }
    if (skull) {
        skull->SetActive(true);
    }
    if (bloodeffect) {
        bloodeffect->gameObject().SetActive(true);
    }
    if (SoundManager* sound = SoundManager::Instance) {
        sound->PlaySound(sound->acPrincessDie);
    }
}

} // namespace kast
