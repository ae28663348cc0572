/*
 * Tracks whether a windowed game should be running, from SDL's window, app and key events. Handle
 * notes whether the game was playing, updates the flags and tells the world, then Changed compares
 * before and after and records a pause or a resume. The main loop can collect each of those once
 * through TakePaused and TakeResumed.
 */
#include "platform/app/window_state.h"

#include "platform/core/log.h"
#include "platform/core/world.h"

#include <SDL.h>

namespace kast {

bool WindowState::IsFullscreenKey(int keycode, int modifiers) {
    // KMOD_ALT, KMOD_CTRL and KMOD_GUI each cover the left and right keys, so testing for non-zero
    // accepts either side.
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrlGui = (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_GUI) != 0;
    return keycode == SDLK_F11 || (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) ||
           (ctrlGui && keycode == SDLK_f);
}

bool WindowState::ToggleFullscreen(SDL_Window* window) {
    if (window == nullptr) {
        return false;
    }
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log::Warning("window: cannot switch fullscreen: ", SDL_GetError());
        return false;
    }
    return true;
}

bool WindowState::TakeResumed() {
    // Reading clears the flag, so a second call returns false until another pause has ended.
    const bool r = m_resumed;
    m_resumed = false;
    return r;
}

bool WindowState::TakePaused() {
    const bool p = m_paused;
    m_paused = false;
    return p;
}

void WindowState::Changed(bool wasPlaying) {
    if (wasPlaying && !Playing()) {
        m_paused = true;
        // The newer change cancels an uncollected older one: if focus goes and returns between two
        // polls, only the resume is reported.
        m_resumed = false;
    } else if (!wasPlaying && Playing()) {
        m_resumed = true;
        m_paused = false;
    }
}

bool WindowState::Handle(const SDL_Event& e, World& world) {
    const bool wasPlaying = Playing();
    // The app pauses for components when it leaves the screen, as a phone's app does.
    auto pauseApp = [&](bool paused) {
        // Minimising and going to the background can overlap; the guard makes components hear one
        // pause and one resume, not two of each.
        if (paused != m_pausedApp) {
            m_pausedApp = paused;
            world.BroadcastApplicationPause(paused);
        }
    };
    switch (e.type) {
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            world.BroadcastApplicationFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            world.BroadcastApplicationFocus(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimised = true;
            pauseApp(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_minimised = false;
            // A restored window stays paused for components while the app is still in the
            // background; the foreground case below checks m_minimised in the same way.
            pauseApp(m_background);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            // Hiding stops play through Playing(), but sends components no pause broadcast.
            m_hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            m_hidden = false;
            break;
        default:
            break;
        }
        Changed(wasPlaying);
        return true;
    case SDL_APP_WILLENTERBACKGROUND:
        m_background = true;
        pauseApp(true);
        Changed(wasPlaying);
        return true;
    case SDL_APP_DIDENTERFOREGROUND:
        m_background = false;
        pauseApp(m_minimised);
        Changed(wasPlaying);
        return true;
    case SDL_KEYDOWN:
        // Key repeats are skipped, or holding the key down would keep flipping the window back and
        // forth.
        if (e.key.repeat == 0 && IsFullscreenKey(e.key.keysym.sym, e.key.keysym.mod)) {
            ToggleFullscreen(SDL_GetWindowFromID(e.key.windowID));
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kast
