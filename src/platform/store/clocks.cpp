/*
 * Holds the installed clock in a function-local static, ready whenever first asked for, and
 * creates a SystemClock when Get finds none.
 */
#include "platform/store/clocks.h"

#include "platform/store/system_clock.h"

namespace kast {

namespace {
std::unique_ptr<Clock>& Current() {
    static std::unique_ptr<Clock> clock;
    return clock;
}
} // namespace

void Clocks::Use(std::unique_ptr<Clock> clock) {
    Current() = std::move(clock);
}

Clock& Clocks::Get() {
    std::unique_ptr<Clock>& clock = Current();
    if (!clock) {
        clock = std::make_unique<SystemClock>();
    }
    return *clock;
}

} // namespace kast
