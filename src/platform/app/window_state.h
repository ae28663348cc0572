#pragma once

union SDL_Event;
struct SDL_Window;

namespace kast {

class World;

// What the window's and the system's events mean for a run in a window. The game plays only while
// the window is open on the screen, in front and focused: minimised, hidden, sent to the
// background or left for another window, it pauses (no frames, no physics steps, no sound) and
// takes up again where it was when it comes back. Components hear of it as before: the app pauses
// when minimised or sent to the background, and loses focus when another window takes it.
//
// F11, Alt+Enter and Ctrl+Cmd+F switch between a window and the whole screen.
class WindowState {
public:
    // Takes a window, system or fullscreen-key event and tells the world what it means; false for
    // any other event.
    bool Handle(const SDL_Event& event, World& world);

    // The game runs frames.
    bool Playing() const { return !m_minimised && !m_background && !m_hidden && m_focused; }
    // Something of the window is on the screen, worth drawing.
    bool Visible() const { return !m_minimised && !m_background && !m_hidden; }
    // True once after a pause ends (the clock starts afresh, sound plays again).
    bool TakeResumed();
    // True once after a pause began.
    bool TakePaused();

    // A key that switches fullscreen (F11, Alt+Enter, Ctrl+Cmd+F), as SDL reports it.
    static bool IsFullscreenKey(int keycode, int modifiers);
    // Between a window and the whole desktop; false when the system refuses.
    static bool ToggleFullscreen(SDL_Window* window);

private:
    void Changed(bool wasPlaying);

    bool m_minimised = false;
    bool m_background = false;
    bool m_hidden = false;
    bool m_focused = true; // a new window may start without the focus event
    bool m_pausedApp = false; // components were told the app paused
    bool m_resumed = false;
    bool m_paused = false;
};

} // namespace kast
