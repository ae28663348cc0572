#pragma once

#include <cstdint>

namespace kast {

// Keeps a window's frames to the display's pace. A present that waits for the display's refresh
// (vsync) already paces the loop, and then nothing is added; where it does not wait (no vsync, a
// virtual display, a frame not shown because it was the same as the last), the rest of the frame's
// time is slept away, so a still screen leaves the processor idle instead of spinning. A scene
// that moves only slowly (a menu whose hero breathes) may ask for a calmer rate while nobody
// touches the screen, as phone games keep their menus at 30 frames a second.
class FramePacer {
public:
    // `hz` frames a second; 0 or less takes 60.
    explicit FramePacer(double hz = 60.0);

    // The display's rate; 0 or less takes 60.
    void SetRate(double hz);
    double Period() const { return m_period; }

    // Seconds after a touch or a key during which the display's rate holds: the press, the panel
    // it opens and its animation run smooth.
    static constexpr double kAwakeSeconds = 2.0;
    // After each frame of `seconds`: whether the player touched the screen or pressed a key, and
    // the rate the scene asks for while nobody does (0 or less: the display's). A calm rate never
    // goes above the display's.
    void Pace(double seconds, bool touched, double calmHz);

    // Seconds since the last call (the first call gives one period): the frame's real time.
    double BeginFrame();
    // Once the frame is drawn (and shown, or not): sleeps until the frame's time is up.
    void EndFrame();
    // After a long wait (a pause), starts counting afresh, so the next frame is not a jump.
    void Restart();

    // The display's refresh rate of a window, or 60 when it does not say (SDL's window pointer).
    static double DisplayRate(void* sdlWindow);

private:
    static double Now();

    double m_displayPeriod;
    double m_period;
    double m_untouched = 0.0; // seconds since the last touch
    double m_lastStart = -1.0; // when the last frame began
    double m_due = -1.0;       // when the next frame is due to begin
};

} // namespace kast
