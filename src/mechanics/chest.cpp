/*
 * Ends the level when the hero's body touches the chest, and burns the chest when lava comes
 * first. Both physics callbacks hand their collider to OnContact, which tells the two apart by
 * tag. A hero's touch sets the game state to WIN and starts a routine that plays the opening
 * animation after a delay. The end of that animation comes back through the listener added in
 * Start, which shows the particles.
 */
#include "mechanics/chest.h"

#include "frontend/sound_manager.h"
#include "game/game_manager.h"
#include "game/utils.h"
#include "mechanics/hero_contact.h"
#include "mechanics/object_pooler_manager.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision_2d.h"

namespace kast {

void Chest::Describe(Fields& f) {
    f("hasDetect", hasDetect);
    f("_pOpenChest", _pOpenChest);
    f("saChest", saChest);
    f("animOpen", animOpen);
}

void Chest::OnEnable() {
    rig2d = GetComponent<RigidBody2D>();
}

void Chest::Start() {
    SkeletonRenderer* skeleton = saChest.Get();
    if (skeleton == nullptr) {
        return;
    }
    // The listener may outlive this chest, so it holds a Ref and not `this`: once the chest is
    // gone the Ref reads null and the call does nothing.
    Ref<Chest> self(this);
    m_listener = skeleton->state().AddCompleteListener([self](TrackEntry&) {
        if (Chest* chest = self.Get()) {
            chest->OnAnimationComplete();
        }
    });
    m_listening = skeleton;
}

void Chest::OnDestroy() {
    if (SkeletonRenderer* skeleton = m_listening.Get()) {
        skeleton->state().RemoveListener(m_listener);
    }
}

void Chest::OnAnimationComplete() {
    SkeletonRenderer* skeleton = saChest.Get();
    // The listener hears every animation that completes on this skeleton, so the name on track 0
    // picks out the opening one.
    if (skeleton == nullptr || skeleton->state().CurrentName(0) != animOpen) {
        return;
    }
    if (ParticleEffect* fx = _pOpenChest.Get()) {
        fx->gameObject().SetActive(true);
        fx->Play();
    }
    if (HeroContact* hero = HeroContact::Current()) {
        hero->OnWin(true); // the hero has already won at the touch and takes this calmly
    }
}

void Chest::OnTriggerEnter2D(Collider2D& other) {
    OnContact(other);
}

void Chest::OnCollisionEnter2D(Collision2D& collision) {
    if (collision.collider != nullptr) {
        OnContact(*collision.collider);
    }
}

void Chest::OnContact(Collider2D& other) {
    GameManager* gm = GameManager::Instance;
    SceneObject& o = other.gameObject();
    if (o.CompareTag(Utils::TAG_LAVA)) {
        HeroContact* hero = HeroContact::Current();
        // Lava costs the level only at its first touch and only while the hero is in PLAYING.
        // hasDetect is set below whether or not this test passes, so one harmless touch also uses
        // up the chance.
        if (!hasDetect && hero != nullptr && hero->HeroState() == HeroContact::State::PLAYING && gm != nullptr &&
            gm->gameState != GameManager::GAMESTATE::WIN) {
            gameObject().SetActive(false);
            hero->OnPlayerDie(false);
            if (ObjectPoolerManager::Instance != nullptr) {
                if (ObjectPooler* pool = ObjectPoolerManager::Instance->effectDestroyPooler.Get()) {
                    pool->ShowAt(other.transform().position());
                }
            }
        }
        hasDetect = true;
    }
    if (o.CompareTag(HeroContact::kBodyTag) && gm != nullptr && gm->gameState != GameManager::GAMESTATE::LOSE) {
        gm->gameState = GameManager::GAMESTATE::WIN;
        if (RigidBody2D* body = rig2d.Get()) {
            // Adding the flag to the present constraints keeps the ones already set, such as a
            // frozen rotation.
            body->SetConstraints(body->constraints() | RigidBody2D::FreezePosition);
        }
        if (HeroContact* hero = HeroContact::Current()) {
            hero->OnWin(true);
        }
        if (SoundManager* sound = SoundManager::Instance) {
            sound->PlaySound(sound->acOpenChest);
        }
        StartRoutine(OpenAfterTouch());
    }
}

Routine Chest::OpenAfterTouch() {
    co_await WaitSeconds{kOpenDelay};
    // Looked up again after the wait, since the skeleton may have gone in the meantime.
    if (SkeletonRenderer* skeleton = saChest.Get()) {
        skeleton->state().SetAnimation(0, animOpen, false);
    }
}

} // namespace kast
