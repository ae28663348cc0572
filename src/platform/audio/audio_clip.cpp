/*
 * Finds a clip's largest sample by absolute value; an empty clip gives 0.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace kast {

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

} // namespace kast
