/*
 * Holds a single UTC reading and derives local time from it on request, so 14:00 local set at
 * offset +2 h is kept as 12:00 UTC.
 */
#include "platform/store/fake_clock.h"

namespace kast {

FakeClock::FakeClock(DateTime now, TimeSpan localOffset) : m_localOffset(localOffset) {
    Set(now);
}

DateTime FakeClock::NowLocal() const {
    return (m_utc + m_localOffset).WithKind(DateTime::Kind::Local);
}

DateTime FakeClock::NowUtc() const {
    return m_utc;
}

void FakeClock::Set(DateTime now) {
    const DateTime utc = now.GetKind() == DateTime::Kind::Local ? now - m_localOffset : now;
    m_utc = utc.WithKind(DateTime::Kind::Utc);
}

} // namespace kast
