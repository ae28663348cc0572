#pragma once

#include <compare>
#include <cstdint>

namespace kast {

// A signed length of time with millisecond resolution: the difference of two DateTimes, the spin
// refill period, an offset added to a date. Components (Days, Hours, ...) are truncated toward
// zero and carry the sign of the whole span, so -90 s has Minutes() -1 and Seconds() -30.
class TimeSpan {
public:
    constexpr TimeSpan() = default;
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : m_ms((static_cast<int64_t>(hours) * 3600 + static_cast<int64_t>(minutes) * 60 + seconds) * 1000) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
        : m_ms(((static_cast<int64_t>(days) * 86400 + static_cast<int64_t>(hours) * 3600 +
                 static_cast<int64_t>(minutes) * 60 + seconds) *
                    1000 +
                milliseconds)) {}

    static constexpr TimeSpan FromMilliseconds(int64_t ms) {
        TimeSpan span;
        span.m_ms = ms;
        return span;
    }
    // Fractional inputs are rounded to the nearest millisecond.
    static TimeSpan FromSeconds(double seconds);
    static TimeSpan FromMinutes(double minutes);
    static TimeSpan FromHours(double hours);
    static TimeSpan FromDays(double days);

    constexpr int64_t TotalMillisecondsExact() const { return m_ms; }
    double TotalMilliseconds() const { return static_cast<double>(m_ms); }
    double TotalSeconds() const { return static_cast<double>(m_ms) / 1000.0; }
    double TotalMinutes() const { return static_cast<double>(m_ms) / 60000.0; }
    double TotalHours() const { return static_cast<double>(m_ms) / 3600000.0; }
    double TotalDays() const { return static_cast<double>(m_ms) / 86400000.0; }

    constexpr int Days() const { return static_cast<int>(m_ms / 86400000); }
    constexpr int Hours() const { return static_cast<int>(m_ms / 3600000 % 24); }
    constexpr int Minutes() const { return static_cast<int>(m_ms / 60000 % 60); }
    constexpr int Seconds() const { return static_cast<int>(m_ms / 1000 % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(m_ms % 1000); }

    constexpr TimeSpan operator+(TimeSpan o) const { return FromMilliseconds(m_ms + o.m_ms); }
    constexpr TimeSpan operator-(TimeSpan o) const { return FromMilliseconds(m_ms - o.m_ms); }
    constexpr TimeSpan operator-() const { return FromMilliseconds(-m_ms); }
    constexpr TimeSpan& operator+=(TimeSpan o) {
        m_ms += o.m_ms;
        return *this;
    }
    constexpr TimeSpan& operator-=(TimeSpan o) {
        m_ms -= o.m_ms;
        return *this;
    }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    int64_t m_ms = 0;
};

} // namespace kast
