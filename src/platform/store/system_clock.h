#pragma once

#include "platform/store/clock.h"

namespace kast {

// The device's wall clock, in the device's time zone for local readings.
class SystemClock : public Clock {
public:
    DateTime NowLocal() const override;
    DateTime NowUtc() const override;
};

} // namespace kast
