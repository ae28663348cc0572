#pragma once

#include "platform/store/clock.h"

namespace kast {

// A clock that stands still until a test moves it: the daily gift across midnight, the spin
// refill across half an hour, a clock set back. Local time is UTC plus a fixed offset.
class FakeClock : public Clock {
public:
    FakeClock() = default;
    explicit FakeClock(DateTime now, TimeSpan localOffset = {});

    DateTime NowLocal() const override;
    DateTime NowUtc() const override;

    // Sets the current time; a Local value is read through the local offset.
    void Set(DateTime now);
    // Local readings become UTC + offset; the UTC reading stays where it is.
    void SetLocalOffset(TimeSpan offset) { m_localOffset = offset; }
    TimeSpan LocalOffset() const { return m_localOffset; }
    // Moves both readings by `span` (negative to set the clock back).
    void Advance(TimeSpan span) { m_utc = m_utc + span; }

private:
    DateTime m_utc = DateTime(2024, 1, 1, 12, 0, 0, 0, DateTime::Kind::Utc);
    TimeSpan m_localOffset;
};

} // namespace kast
