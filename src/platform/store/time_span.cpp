#include "platform/store/time_span.h"

#include <cmath>

namespace kast {

namespace {
TimeSpan FromScaled(double value, double msPerUnit) {
    // Out-of-range or non-finite input gives an empty span rather than undefined behaviour.
    double ms = std::round(value * msPerUnit);
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e18) {
        return {};
    }
    return TimeSpan::FromMilliseconds(static_cast<int64_t>(ms));
}
} // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    return FromScaled(seconds, 1000.0);
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
    return FromScaled(minutes, 60000.0);
}
TimeSpan TimeSpan::FromHours(double hours) {
    return FromScaled(hours, 3600000.0);
}
TimeSpan TimeSpan::FromDays(double days) {
    return FromScaled(days, 86400000.0);
}

} // namespace kast
