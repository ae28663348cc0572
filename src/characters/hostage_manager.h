#pragma once

#include "characters/chars_base.h"
#include "platform/core/routine.h"

namespace kast {

class ParticleEffect;

// The captive of save-the-hostage levels, on an object named "Hostage_Female". The hero saves her
// by touching her: the level is won at that moment, she turns to the hero, hearts rise and she
// plays her saving animations. Lava, gas, traps and arrows kill her while the hero is in play, so
// do an enemy's blow and the falling sword; each loses the level.
class HostageManager : public CharsBase {
public:
    static constexpr const char* kObjectName = "Hostage_Female"; // how enemies know her
    static constexpr float kSavingDelay = 0.3f;                   // seconds from the touch to the hearts
    static constexpr float kAppearSoundDelay = 0.5f;

    Ref<ParticleEffect> pheart;      // the hearts, inactive until she is saved
    Ref<ParticleEffect> bloodeffect; // shown when a trap kills her
    bool win = false;                // the saving has started

    // Turns to the hero and starts the saving show, once.
    void PlayWin();
    // The show of a death by a trap; the level is lost through the hero.
    void PlayDie();
    Routine PlaySoundApear();
    Routine IEWaitToIdle();

    void Describe(Fields& f) override;
    // First frame: the appear sound, the animation callback, and facing the hero (or, in a level
    // without one, being the camera's end target).
    void Start() override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(Collision2D& collision) override;

private:
    void OnContactEnter(Collider2D& other);
    void OnAnimationComplete();
};

} // namespace kast
