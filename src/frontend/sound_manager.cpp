/*
 * Plays effects and music through two sources, checking the settings in Utils at each request. A
 * one-shot and a music start both pass through a mute check, while CheckSound and CheckBGMusic
 * apply a changed setting to a source without starting anything. The first copy to wake claims
 * Instance and is kept across scene loads, so callers reach the same sources from any scene.
 */
#include "frontend/sound_manager.h"

#include "game/utils.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace kast {

void SoundManager::Describe(Fields& f) {
    f("audioSource", audioSource);
    f("audioSouceBG", audioSouceBG);
    // Pairs a content key with a pointer to its clip, so one loop can bind them all. The loop
    // hands over the clip's own name, so a value that is read in lands directly in the field.
    struct Entry {
        const char* key;
        SoundClip* clip;
    };
    const Entry clips[] = {
        {"acMainMenuMusic", &acMainMenuMusic},
        {"acGamePlayMusic", &acGamePlayMusic},
        {"acClick", &acClick},
        {"btnStart", &btnStart},
        {"acWin", &acWin},
        {"acLose", &acLose},
        {"acHeroDie", &acHeroDie},
        {"acTakeSword", &acTakeSword},
        {"acOpenChest", &acOpenChest},
        {"acEnemyDie", &acEnemyDie},
        {"acMeleeAttack", &acMeleeAttack},
        {"acMoveStick", &acMoveStick},
        {"acMoveStickClick", &acMoveStickClick},
        {"acFoundOtherStick", &acFoundOtherStick},
        {"acCutRope", &acCutRope},
        {"acLavaApear", &acLavaApear},
        {"acLavaOnWater", &acLavaOnWater},
        {"acStoneApear", &acStoneApear},
        {"acPrincessApear", &acPrincessApear},
        {"acPrincessSave", &acPrincessSave},
        {"acPrincessDie", &acPrincessDie},
        {"spinBtn", &spinBtn},
        {"slotstart1", &slotstart1},
        {"slotstart2", &slotstart2},
        {"slotstart3", &slotstart3},
        {"slotStop1", &slotStop1},
        {"slotStop2", &slotStop2},
        {"slotStop3", &slotStop3},
        {"win", &win},
        {"bigwin", &bigwin},
        {"spinwin", &spinwin},
        {"miniwin", &miniwin},
    };
    for (const Entry& n : clips) {
        f(n.key, n.clip->name);
    }
    // Clips are written as their names; the list goes through a list of names both ways.
    std::vector<std::string> coinNames;
    for (const SoundClip& c : acCoinApear) {
        coinNames.push_back(c.name);
    }
    f("acCoinApear", coinNames);
    // Reading may change the length: if content lists two names, the default list of three shrinks
    // to two. When writing, the sizes agree and nothing happens.
    if (coinNames.size() != acCoinApear.size()) {
        acCoinApear.resize(coinNames.size());
    }
    for (size_t i = 0; i < coinNames.size(); ++i) {
        // Replaces only the entries whose name changed, so a matching clip keeps whatever else it
        // holds.
        if (acCoinApear[i].name != coinNames[i]) {
            acCoinApear[i] = Named(coinNames[i]);
        }
    }
}

void SoundManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        return; // the first sound manager stays in use; this copy is left idle
    }
    Instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void SoundManager::OnDestroy() {
    // An idle copy that is destroyed with its scene must not clear the pointer to the manager in
    // use.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void SoundManager::PlaySound(const SoundClip& clip) {
    SoundSource* source = audioSource.Get();
    if (source == nullptr) {
        return;
    }
    if (!Utils::isSoundOn) {
        source->SetMute(true);
        return;
    }
    // Undoes a mute left by an earlier call or by CheckSound; otherwise the one-shot would play
    // unheard.
    source->SetMute(false);
    source->PlayOneShot(clip);
}

void SoundManager::PlaySoundNamed(const std::string& clip) {
    // Wraps the name in a temporary clip and takes the usual path, so the sound setting applies
    // here too.
    PlaySound(Named(clip));
}

void SoundManager::PlayBackgroundMusic(int scene) {
    SoundSource* source = audioSouceBG.Get();
    if (source == nullptr) {
        return;
    }
    if (!Utils::isMusicOn) {
        source->SetMute(true);
        return;
    }
    source->SetMute(false);
    if (scene == 1) {
        source->SetClip(acGamePlayMusic);
    } else if (scene == 0) {
        source->SetClip(acMainMenuMusic);
    }
    source->Play();
}

void SoundManager::CheckSound() {
    if (SoundSource* source = audioSource.Get()) {
        source->SetMute(!Utils::isSoundOn);
    }
}

void SoundManager::CheckBGMusic() {
    if (SoundSource* source = audioSouceBG.Get()) {
        source->SetMute(!Utils::isMusicOn);
    }
}

void SoundManager::stopBgMusic() {
    if (SoundSource* source = audioSouceBG.Get()) {
        // Pauses the source and leaves its clip and mute state as they are. PlayBackgroundMusic
        // starts it again, from the beginning.
        source->Pause();
    }
}

} // namespace kast
