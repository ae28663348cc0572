#pragma once

#include "platform/store/date_time.h"

namespace kast {

// Where the game reads the date and time: the daily gift asks for the local date, the spin
// timer for UTC. Game code reaches the current clock through Clocks::Get(), so tests can swap
// in a FakeClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime NowLocal() const = 0; // kind Local
    virtual DateTime NowUtc() const = 0;   // kind Utc
};

} // namespace kast
