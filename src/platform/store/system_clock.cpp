/*
 * Takes one reading of the system clock per call, splits it into whole seconds and leftover
 * milliseconds, and has the C library break the seconds into calendar fields, local or UTC.
 */
#include "platform/store/system_clock.h"

#include <chrono>
#include <ctime>

namespace kast {

namespace {
struct WallTime {
    std::time_t seconds;
    int millisecond;
};

WallTime Now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(sinceEpoch).count();
    // Division truncates toward zero, so readings before 1970 step down one second to keep the
    // millisecond in 0..999: -1500 ms gives -2 s and 500 ms, not -1 s and -500 ms.
    const auto seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    return {static_cast<std::time_t>(seconds), static_cast<int>(ms - seconds * 1000)};
}

DateTime FromTm(const std::tm& tm, int millisecond, DateTime::Kind kind) {
    // tm_sec can be 60 on a leap second; the constructor carries it into the next minute.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,  tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     millisecond, kind};
}
} // namespace

DateTime SystemClock::NowLocal() const {
    const WallTime now = Now();
    std::tm tm{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&tm, &now.seconds);
#else
    localtime_r(&now.seconds, &tm);
#endif
    return FromTm(tm, now.millisecond, DateTime::Kind::Local);
}

DateTime SystemClock::NowUtc() const {
    const WallTime now = Now();
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &now.seconds);
#else
    gmtime_r(&now.seconds, &tm);
#endif
    return FromTm(tm, now.millisecond, DateTime::Kind::Utc);
}

} // namespace kast
