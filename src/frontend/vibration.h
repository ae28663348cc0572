#pragma once

#include "game/utils.h"
#include "platform/input/rumble.h"

namespace kast {

// The game's vibrations, heard only while the vibration setting is on.
struct Vibration {
    static void Tap() { Play(0.35f, 40); }     // a switch turned on, a light confirmation
    static void Reward() { Play(0.5f, 90); }   // a level won, a gift taken
    static void Failure() { Play(0.9f, 280); } // a level lost

    static void Play(float strength, int milliseconds) {
        if (Utils::isVibrateOn) {
            Rumble::Play(strength, milliseconds);
        }
    }
};

} // namespace kast
