#pragma once

#include "platform/audio/sound_source.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <string>
#include <utility>
#include <vector>

namespace kast {

// The game's one sound player. It lives on an object of the menu scene, survives every later
// scene change and keeps the first copy: a copy in a scene loaded again stays idle. Effects play
// as one-shots on `audioSource`, background music on `audioSouceBG`; both obey the sound and
// music settings. Callers pass one of the clip fields below and check Instance first.
class SoundManager : public Component {
public:
    static inline SoundManager* Instance = nullptr;

    // A clip field's value: the library clip of that name.
    static SoundClip Named(std::string name) {
        SoundClip clip;
        clip.name = std::move(name);
        return clip;
    }

    Ref<SoundSource> audioSource;  // one-shot effects
    Ref<SoundSource> audioSouceBG; // background music

    // Clips by role; each names a clip of the sound library (by default the field's own name).
    SoundClip acMainMenuMusic = Named("acMainMenuMusic");
    SoundClip acGamePlayMusic = Named("acGamePlayMusic");
    SoundClip acClick = Named("acClick");
    SoundClip btnStart = Named("btnStart");
    SoundClip acWin = Named("acWin");
    SoundClip acLose = Named("acLose");
    SoundClip acHeroDie = Named("acHeroDie");
    SoundClip acTakeSword = Named("acTakeSword");
    SoundClip acOpenChest = Named("acOpenChest");
    SoundClip acEnemyDie = Named("acEnemyDie");
    SoundClip acMeleeAttack = Named("acMeleeAttack");
    SoundClip acMoveStick = Named("acMoveStick");
    SoundClip acMoveStickClick = Named("acMoveStickClick");
    SoundClip acFoundOtherStick = Named("acFoundOtherStick");
    SoundClip acCutRope = Named("acCutRope");
    SoundClip acLavaApear = Named("acLavaApear");
    SoundClip acLavaOnWater = Named("acLavaOnWater");
    SoundClip acStoneApear = Named("acStoneApear");
    SoundClip acPrincessApear = Named("acPrincessApear");
    SoundClip acPrincessSave = Named("acPrincessSave");
    SoundClip acPrincessDie = Named("acPrincessDie");
    // A gem coming into play picks one of these at random.
    std::vector<SoundClip> acCoinApear{Named("acCoinApear0"), Named("acCoinApear1"), Named("acCoinApear2")};
    // Slot machine.
    SoundClip spinBtn = Named("spinBtn");
    SoundClip slotstart1 = Named("slotstart1");
    SoundClip slotstart2 = Named("slotstart2");
    SoundClip slotstart3 = Named("slotstart3");
    SoundClip slotStop1 = Named("slotStop1");
    SoundClip slotStop2 = Named("slotStop2");
    SoundClip slotStop3 = Named("slotStop3");
    SoundClip win = Named("win");
    SoundClip bigwin = Named("bigwin");
    SoundClip spinwin = Named("spinwin");
    SoundClip miniwin = Named("miniwin");

    // With sound off: mutes the effects source and plays nothing. Otherwise unmutes it and plays
    // the clip once; effects may overlap.
    void PlaySound(const SoundClip& clip);
    // With music off: mutes the music source and changes nothing else. Otherwise unmutes it,
    // takes the gameplay music for scene 1 or the menu music for scene 0 (any other value keeps
    // the clip) and plays it from the start.
    void PlayBackgroundMusic(int scene);
    // Mute the effects (music) source exactly when sound (music) is off.
    void CheckSound();
    void CheckBGMusic();
    void stopBgMusic();

    // This manager is the one in use (not an idle later copy).
    bool isInstance() const { return Instance == this; }

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("PlayBackgroundMusic", &SoundManager::PlayBackgroundMusic);
        m("CheckSound", &SoundManager::CheckSound);
        m("CheckBGMusic", &SoundManager::CheckBGMusic);
        m("stopBgMusic", &SoundManager::stopBgMusic);
        m("PlaySoundNamed", &SoundManager::PlaySoundNamed);
    }
    // Plays a clip of the library by name, as PlaySound does (for bindings in content).
    void PlaySoundNamed(const std::string& clip);

    // The first sound manager becomes Instance and survives scene loads; later ones stay idle.
    void Awake() override;
    void OnDestroy() override;
};

} // namespace kast
