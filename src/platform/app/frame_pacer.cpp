/*
 * Paces a loop against a steady beat. BeginFrame measures the time since the last start and moves
 * the due time on by one period; EndFrame sleeps off what is left of it. Pace picks the period for
 * the frames that follow, and a negative m_lastStart or m_due means counting has not begun.
 */
#include "platform/app/frame_pacer.h"

#include <SDL.h>

#include <algorithm>

namespace kast {

namespace {
constexpr double kDefaultHz = 60.0;
} // namespace

FramePacer::FramePacer(double hz) : m_displayPeriod(1.0 / (hz > 0.0 ? hz : kDefaultHz)), m_period(m_displayPeriod) {}

void FramePacer::SetRate(double hz) {
    m_displayPeriod = 1.0 / (hz > 0.0 ? hz : kDefaultHz);
    m_period = m_displayPeriod;
}

void FramePacer::Pace(double seconds, bool touched, double calmHz) {
    m_untouched = touched ? 0.0 : m_untouched + std::max(0.0, seconds);
    const bool calm = calmHz > 0.0 && m_untouched >= kAwakeSeconds;
    // The longer period wins: on a 60 Hz display a calm rate of 30 gives 1/30 s, while 120 stays
    // at 1/60 s.
    m_period = calm ? std::max(m_displayPeriod, 1.0 / calmHz) : m_displayPeriod;
}

double FramePacer::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double FramePacer::BeginFrame() {
    const double now = Now();
    const double elapsed = m_lastStart < 0.0 ? m_period : now - m_lastStart;
    m_lastStart = now;
    // Frames are due on a steady beat; one that ran late starts the beat again from now.
    if (m_due < 0.0 || now > m_due + m_period) {
        m_due = now;
    }
    // Added to the due time rather than to now, so small oversleeps do not pile up from frame to
    // frame.
    m_due += m_period;
    return elapsed;
}

void FramePacer::EndFrame() {
    if (m_due < 0.0) {
        return;
    }
    // A present that waited for the display has used the time up already.
    const double left = m_due - Now();
    if (left > 0.0005) {
        // SDL_Delay takes whole milliseconds, so the rest is rounded to the nearest: 6.7 ms sleeps
        // 7.
        SDL_Delay(static_cast<Uint32>(left * 1000.0 + 0.5));
    }
}

void FramePacer::Restart() {
    m_lastStart = -1.0;
    m_due = -1.0;
}

double FramePacer::DisplayRate(void* sdlWindow) {
    SDL_DisplayMode mode{};
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    // SDL gives a negative index on failure, which falls back to display 0.
    const int display = window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    return kDefaultHz;
}

} // namespace kast
