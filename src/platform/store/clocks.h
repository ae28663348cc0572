#pragma once

#include "platform/store/clock.h"

#include <memory>

namespace kast {

// The clock the whole game reads, reachable from anywhere. The system clock serves until
// something else is installed; tests install a FakeClock and put the system clock back after.
class Clocks {
public:
    // Takes ownership; nullptr goes back to the system clock. References from an earlier Get()
    // are invalid afterwards.
    static void Use(std::unique_ptr<Clock> clock);
    static Clock& Get();

    static DateTime NowLocal() { return Get().NowLocal(); }
    static DateTime NowUtc() { return Get().NowUtc(); }
};

} // namespace kast
