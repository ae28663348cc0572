/*
 * Sends vibration to a sink if one is set, otherwise to one SDL device that is opened on demand
 * and kept in a function-local static. Play searches while it holds no device, prefers a haptic
 * device over a game controller, and drops a controller that refuses to rumble so that a later
 * Play can look again. Shutdown closes devices before quitting the subsystems they came from.
 */
#include "platform/input/rumble.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>

namespace kast {

namespace {

struct Device {
    bool subsystems = false;
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
    Uint32 lastSearch = 0; // SDL ticks of the last search that found nothing
    bool searched = false;
    Rumble::Sink sink;
};

Device& State() {
    static Device device;
    return device;
}

constexpr Uint32 kSearchAgainMs = 5000;

void Search(Device& d) {
    if (!d.subsystems) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
            log::Warning("vibration: no haptic support (", SDL_GetError(), ")");
            // A failed initialisation counts as a search too, so Play waits out the interval
            // before retrying instead of warning on every call.
            d.searched = true;
            d.lastSearch = SDL_GetTicks();
            return;
        }
        d.subsystems = true;
    }
    d.searched = true;
    d.lastSearch = SDL_GetTicks();
    for (int i = 0; i < SDL_NumHaptics() && d.haptic == nullptr; ++i) {
        if (SDL_Haptic* h = SDL_HapticOpen(i)) {
            // Opening is not enough: simple rumble must be supported and initialised before
            // SDL_HapticRumblePlay can work, so a device failing either is closed again.
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                d.haptic = h;
                log::Info("vibration: ", SDL_HapticName(i));
            } else {
                SDL_HapticClose(h);
            }
        }
    }
    for (int i = 0; i < SDL_NumJoysticks() && d.haptic == nullptr && d.controller == nullptr; ++i) {
        if (SDL_IsGameController(i) == SDL_TRUE) {
            d.controller = SDL_GameControllerOpen(i);
        }
    }
}

} // namespace

void Rumble::Play(float strength, int milliseconds) {
    Device& d = State();
    strength = std::clamp(strength, 0.0f, 1.0f);
    milliseconds = std::max(0, milliseconds);
    if (d.sink) {
        d.sink(strength, milliseconds);
        return;
    }
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: last
    // 0xFFFFFF00 and now 0x100 give 512 ms.
    if (d.haptic == nullptr && d.controller == nullptr &&
        (!d.searched || SDL_GetTicks() - d.lastSearch > kSearchAgainMs)) {
        Search(d);
    }
    if (d.haptic != nullptr) {
        SDL_HapticRumblePlay(d.haptic, strength, static_cast<Uint32>(milliseconds));
    } else if (d.controller != nullptr) {
        // Maps 0..1 to the full 16-bit range: 0.5 gives 32767.
        const auto level = static_cast<Uint16>(strength * 0xFFFF);
        if (SDL_GameControllerRumble(d.controller, level, level, static_cast<Uint32>(milliseconds)) != 0) {
            SDL_GameControllerClose(d.controller); // unplugged, or it cannot rumble after all
            d.controller = nullptr;
        }
    }
}

void Rumble::SetSink(Sink sink) {
    State().sink = std::move(sink);
}

void Rumble::Shutdown() {
    Device& d = State();
    if (d.haptic != nullptr) {
        SDL_HapticClose(d.haptic);
    }
    if (d.controller != nullptr) {
        SDL_GameControllerClose(d.controller);
    }
    if (d.subsystems) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    }
    // The sink survives the reset, so Play keeps going to it after Shutdown; clearing the rest
    // lets the next search run at once.
    Sink sink = std::move(d.sink);
    d = Device{};
    d.sink = std::move(sink);
}

} // namespace kast
