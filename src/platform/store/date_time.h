#pragma once

#include "platform/store/time_span.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kast {

// A calendar date and time of day, to the millisecond, labelled local or UTC: what the clock
// hands out, what the daily gift compares and what the spin timer stores as text.
//
// The value is a plain wall-clock reading: arithmetic, differences and comparisons use the
// readings and ignore the label (a local and a UTC value with the same fields are equal), so
// compare values of the same kind. The range is 0001-01-01 00:00:00.000 to
// 9999-12-31 23:59:59.999; results outside it are clamped to its ends.
//
// Patterns (Format, TryParseExact) use these letters, case-sensitive:
//   yyyy  four-digit year        yy  two-digit year (parsed into 1950..2049)   y  year % 100
//   MM M  month 01..12 / 1..12   dd d  day of month     HH H  hour 00..23
//   mm m  minute                 ss s  second           f..fffffff  fraction of a second
//   (fraction digits past the millisecond format as 0 and are dropped when parsed)
// A single letter formats without a leading zero and parses one or two digits; a doubled letter
// always has two digits. Text in '...' or "..." and a character after '\' are literal, as is
// every other character that is not a letter listed here or below. The letters g h t z K F and
// the name forms (MMM, ddd, ...) are not supported: such a pattern formats to "" and never parses.
class DateTime {
public:
    enum class Kind { Local, Utc };

    // The stored form of UTC instants, e.g. 2024-03-05 14:07:09Z.
    static constexpr std::string_view UniversalSortablePattern = "yyyy-MM-dd HH:mm:ss'Z'";

    constexpr DateTime() = default;
    // Out-of-range fields carry into the next larger one (day 32 of January is the 1st of
    // February, minute -1 is the last minute of the previous hour); use IsValid to check input.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             Kind kind = Kind::Local);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month); // 0 for a month outside 1..12
    static bool IsValid(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

    // Milliseconds since 0001-01-01 00:00:00 of the same kind.
    static DateTime FromMilliseconds(int64_t msSinceYearOne, Kind kind);
    constexpr int64_t MillisecondsSinceYearOne() const { return m_ms; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    Kind GetKind() const { return m_kind; }
    int DayOfYear() const; // 1..366
    int DayOfWeek() const; // 0 Sunday .. 6 Saturday
    DateTime Date() const; // midnight of the same day, same kind
    TimeSpan TimeOfDay() const;
    DateTime WithKind(Kind kind) const;

    DateTime Add(TimeSpan span) const;
    DateTime AddDays(double days) const { return Add(TimeSpan::FromDays(days)); }
    DateTime AddHours(double hours) const { return Add(TimeSpan::FromHours(hours)); }
    DateTime AddMinutes(double minutes) const { return Add(TimeSpan::FromMinutes(minutes)); }
    DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }

    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    TimeSpan operator-(const DateTime& earlier) const {
        return TimeSpan::FromMilliseconds(m_ms - earlier.m_ms);
    }
    bool operator==(const DateTime& o) const { return m_ms == o.m_ms; }
    std::strong_ordering operator<=>(const DateTime& o) const { return m_ms <=> o.m_ms; }

    // Whole calendar days from the date of `from` to the date of `to` (negative when `to` is
    // earlier); times of day do not count, so 23:59 to 00:01 the next morning is 1.
    static int DaysBetween(const DateTime& from, const DateTime& to);

    std::string Format(std::string_view pattern) const;
    // Reads text written in `pattern`, all of it and nothing more. Fields the pattern lacks take
    // their value from 0001-01-01 00:00:00.000. On any mismatch, out-of-range field or date that
    // does not exist (31 April, 29 February of a common year) it returns false and leaves `out`.
    static bool TryParseExact(std::string_view text, std::string_view pattern, Kind kind, DateTime& out);

private:
    int64_t m_ms = 0;
    Kind m_kind = Kind::Local;
};

} // namespace kast
