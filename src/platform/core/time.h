#pragma once

#include <cstdint>

namespace kast {

// Game time, set by the world at the start of each frame. Everything that waits or moves reads it;
// nothing reads the wall clock.
struct Time {
    static float deltaTime;          // scaled seconds since the last frame
    static float unscaledDeltaTime;  // real seconds since the last frame, capped
    static double time;              // scaled seconds since the world began
    static double fixedTime;         // game time of the last physics step
    static float fixedDeltaTime;     // seconds per physics step: 0.02
    static float timeScale;          // 1 = normal speed, 0 = paused
    static float maximumDeltaTime;   // a longer frame is cut to this, so a stall never bursts steps
    static uint64_t frameCount;
    static void Reset();
};

} // namespace kast
