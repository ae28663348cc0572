/*
 * Holds the single set of clock values that the whole process shares.
 */
#include "platform/core/time.h"

namespace kast {

float Time::deltaTime = 0.0f;
float Time::unscaledDeltaTime = 0.0f;
double Time::time = 0.0;
double Time::fixedTime = 0.0;
float Time::fixedDeltaTime = 0.02f;
float Time::timeScale = 1.0f;
float Time::maximumDeltaTime = 1.0f / 3.0f;
uint64_t Time::frameCount = 0;

void Time::Reset() {
    // These repeat the initial values above, so a new default must be entered in both places.
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    time = 0.0;
    fixedTime = 0.0;
    fixedDeltaTime = 0.02f;
    timeScale = 1.0f;
    maximumDeltaTime = 1.0f / 3.0f;
    frameCount = 0;
}

} // namespace kast
