/*
 * Stores a date and time as one count of milliseconds since 0001-01-01 and works out each calendar
 * field from it on demand. Two day-number functions convert between dates and days since 1970, and
 * kYearOneDays shifts between that origin and year one. Format and TryParseExact both compile
 * their pattern into the same token list, then walk it to write or read text. The constructor
 * rolls surplus fields over and clamps the result to years 1 to 9999, whereas parsing rejects
 * fields that are out of range.
 */
#include "platform/store/date_time.h"

#include "platform/core/log.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kast {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

// Days since 1970-01-01 of a proleptic Gregorian date (valid for any year, month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end. 1970-01-01 thus becomes year 1969, day 306.
    y -= m <= 2 ? 1 : 0;
    // Dates repeat every 400 years, or 146097 days. Subtracting 399 first makes the division round
    // down for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Month lengths from March on follow a pattern that (153 * month + 2) / 5 reproduces: March
    // gives 0, April 31, May 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, era 4 gives
    // 584388 and the day within the era is 135080, which sum to 719468 and so return 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil, going through the same March-based years and 400-year eras.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year is not
    // counted into the next one. Day 135080 of an era gives 134991 / 365, year 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

const int64_t kYearOneDays = DaysFromCivil(1, 1, 1);
// The last millisecond of 9999-12-31. It needs kYearOneDays, which therefore has to be defined
// first.
const int64_t kMaxMs = (DaysFromCivil(10000, 1, 1) - kYearOneDays) * kMsPerDay - 1;

// Keeps the count at zero or above, which the field getters rely on: their plain / and % would
// round the wrong way for negative counts.
int64_t ClampMs(int64_t ms) {
    return std::clamp<int64_t>(ms, 0, kMaxMs);
}

// Rounds toward minus infinity where C++ division rounds toward zero: -1 / 12 gives -1 here, not
// 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// One piece of a compiled pattern: a field with its letter count, or literal text.
struct Token {
    char letter = 0; // 'y', 'M', 'd', 'H', 'm', 's', 'f'; 0 for literal text
    int count = 0;
    std::string text;
};

bool IsFieldLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's' || c == 'f';
}
// Refused rather than copied as text, so a pattern that expects one of these fields fails visibly.
// Letters in neither set, such as T, are literal text.
bool IsUnsupportedLetter(char c) {
    return c == 'g' || c == 'h' || c == 't' || c == 'z' || c == 'K' || c == 'F';
}

void AppendLiteral(std::vector<Token>& tokens, char c) {
    // Extends the literal at the end of the list, or starts one after a field, so neighbouring
    // literal characters share one token.
    if (tokens.empty() || tokens.back().letter != 0) {
        tokens.push_back(Token{});
    }
    tokens.back().text.push_back(c);
}

// Returns nullopt for a pattern it cannot honour in full, so callers never work with half a
// pattern. An empty pattern is valid and gives no tokens.
std::optional<std::vector<Token>> Compile(std::string_view pattern) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (IsFieldLetter(c)) {
            size_t run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c) {
                ++run;
            }
            // Runs of three or more of M, d, H, m or s are refused, so "MMM" is an error. Seven
            // f's at most keep a parsed fraction within an int.
            const bool tooLong = (c == 'f') ? run > 7 : (c != 'y' && run > 2);
            if (tooLong) {
                return std::nullopt;
            }
            tokens.push_back(Token{c, static_cast<int>(run), {}});
            i += run;
        } else if (IsUnsupportedLetter(c) || c == '%') {
            return std::nullopt;
        } else if (c == '\'' || c == '"') {
            // Only the same quote character closes the text, so "o'clock" in double quotes keeps
            // its apostrophe. A backslash inside quotes is ordinary text.
            const size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            for (size_t k = i + 1; k < close; ++k) {
                AppendLiteral(tokens, pattern[k]);
            }
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 >= pattern.size()) {
                return std::nullopt;
            }
            AppendLiteral(tokens, pattern[i + 1]);
            i += 2;
        } else {
            AppendLiteral(tokens, c);
            ++i;
        }
    }
    return tokens;
}

void AppendNumber(std::string& out, int value, int minDigits) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits) {
        out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    }
    out += digits;
}

// Reads between minDigits and maxDigits ASCII digits at `pos`, as many as are there.
bool ReadNumber(std::string_view text, size_t& pos, int minDigits, int maxDigits, int& value) {
    int digits = 0;
    int result = 0;
    // Greedy up to maxDigits: the pattern "Hm" reads "123" as hour 12, minute 3. `pos` has moved
    // even when too few digits are found, so a caller must give up on failure.
    while (digits < maxDigits && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        result = result * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    value = result;
    return digits >= minDigits;
}

// Stores a parsed field; the same field given twice must agree.
bool SetField(std::optional<int>& field, int value) {
    if (field && *field != value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, Kind kind)
    : m_kind(kind) {
    const int64_t monthIndex = static_cast<int64_t>(month) - 1;
    // Surplus months carry into the year: month 0 of 2024 has index -1 and becomes month 12 of
    // 2023. The year is held just outside the valid range, because a huge one would overflow the
    // millisecond product before ClampMs could act.
    const int64_t y = std::clamp<int64_t>(year + FloorDiv(monthIndex, 12), -1, 10001);
    const int64_t m = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
    // Days are added to the first of the month, so January 32 becomes February 1; hours and
    // smaller units carry over in the same way.
    const int64_t days = DaysFromCivil(y, m, 1) - kYearOneDays + (static_cast<int64_t>(day) - 1);
    m_ms = ClampMs(days * kMsPerDay + hour * kMsPerHour + minute * kMsPerMinute + second * kMsPerSecond +
                   millisecond);
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for a month that does not exist also keeps the table index within bounds.
    if (month < 1 || month > 12) {
        return 0;
    }
    return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

bool DateTime::IsValid(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
}

DateTime DateTime::FromMilliseconds(int64_t msSinceYearOne, Kind kind) {
    DateTime result;
    result.m_ms = ClampMs(msSinceYearOne);
    result.m_kind = kind;
    return result;
}

int DateTime::Year() const {
    return CivilFromDays(m_ms / kMsPerDay + kYearOneDays).year;
}
int DateTime::Month() const {
    return CivilFromDays(m_ms / kMsPerDay + kYearOneDays).month;
}
int DateTime::Day() const {
    return CivilFromDays(m_ms / kMsPerDay + kYearOneDays).day;
}
int DateTime::Hour() const {
    return static_cast<int>(m_ms % kMsPerDay / kMsPerHour);
}
int DateTime::Minute() const {
    return static_cast<int>(m_ms % kMsPerHour / kMsPerMinute);
}
int DateTime::Second() const {
    return static_cast<int>(m_ms % kMsPerMinute / kMsPerSecond);
}
int DateTime::Millisecond() const {
    return static_cast<int>(m_ms % kMsPerSecond);
}

int DateTime::DayOfYear() const {
    const int64_t days = m_ms / kMsPerDay + kYearOneDays;
    // Counts from 1, so January 1 is day 1 and December 31 is 365 or 366.
    return static_cast<int>(days - DaysFromCivil(CivilFromDays(days).year, 1, 1)) + 1;
}

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((m_ms / kMsPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
    return FromMilliseconds(m_ms - m_ms % kMsPerDay, m_kind);
}
TimeSpan DateTime::TimeOfDay() const {
    return TimeSpan::FromMilliseconds(m_ms % kMsPerDay);
}
DateTime DateTime::WithKind(Kind kind) const {
    return FromMilliseconds(m_ms, kind);
}

DateTime DateTime::Add(TimeSpan span) const {
    const int64_t delta = span.TotalMillisecondsExact();
    // Any step past the range ends clamped; guard the sum itself against overflow first.
    const int64_t bounded = std::clamp<int64_t>(delta, -kMaxMs - 1, kMaxMs + 1);
    return FromMilliseconds(m_ms + bounded, m_kind);
}

int DateTime::DaysBetween(const DateTime& from, const DateTime& to) {
    // Counts midnights passed, not 24-hour spans: 23:59 to 00:01 the next day is 1. The result is
    // negative when `to` falls on an earlier day, and the kinds are not compared.
    return static_cast<int>(to.m_ms / kMsPerDay - from.m_ms / kMsPerDay);
}

std::string DateTime::Format(std::string_view pattern) const {
    const std::optional<std::vector<Token>> tokens = Compile(pattern);
    if (!tokens) {
        log::Error("date pattern \"", pattern, "\" is not supported; nothing formatted");
        return {};
    }
    const int64_t days = m_ms / kMsPerDay + kYearOneDays;
    const Civil civil = CivilFromDays(days);
    std::string out;
    for (const Token& token : *tokens) {
        const int pad = token.count >= 2 ? 2 : 1;
        switch (token.letter) {
        case 0:
            out += token.text;
            break;
        case 'y':
            // One or two letters give the year within its century, so 2005 is "5" or "05". From
            // three on, the count is only a minimum width: "yyy" still writes "2005".
            if (token.count <= 2) {
                AppendNumber(out, civil.year % 100, pad);
            } else {
                AppendNumber(out, civil.year, token.count);
            }
            break;
        case 'M':
            AppendNumber(out, civil.month, pad);
            break;
        case 'd':
            AppendNumber(out, civil.day, pad);
            break;
        case 'H':
            AppendNumber(out, Hour(), pad);
            break;
        case 'm':
            AppendNumber(out, Minute(), pad);
            break;
        case 's':
            AppendNumber(out, Second(), pad);
            break;
        case 'f': {
            std::string fraction;
            // Padded to three digits first so each digit keeps its place, then cut or filled with
            // zeros on the right: 45 ms is "045", which gives "04" for ff and "04500" for fffff.
            // Cutting never rounds up.
            AppendNumber(fraction, Millisecond(), 3);
            fraction.resize(static_cast<size_t>(token.count), '0');
            out += fraction;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

bool DateTime::TryParseExact(std::string_view text, std::string_view pattern, Kind kind, DateTime& out) {
    const std::optional<std::vector<Token>> tokens = Compile(pattern);
    if (!tokens) {
        log::Error("date pattern \"", pattern, "\" is not supported; nothing parsed");
        return false;
    }
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> millisecond;
    size_t pos = 0;
    for (const Token& token : *tokens) {
        if (token.letter == 0) {
            // `pos` never passes the end of the text, so substr cannot throw; text that ends early
            // yields a shorter piece and fails the comparison.
            if (text.substr(pos, token.text.size()) != token.text) {
                return false;
            }
            pos += token.text.size();
            continue;
        }
        const int minDigits = token.count >= 2 ? 2 : 1;
        int value = 0;
        bool ok = true;
        switch (token.letter) {
        case 'y':
            if (token.count <= 2) {
                // Two-digit years are split at 50: "49" is 2049 and "50" is 1950.
                ok = ReadNumber(text, pos, minDigits, 2, value) &&
                     SetField(year, value < 50 ? 2000 + value : 1900 + value);
            } else {
                ok = ReadNumber(text, pos, token.count, token.count, value) && SetField(year, value);
            }
            break;
        case 'M':
            ok = ReadNumber(text, pos, minDigits, 2, value) && SetField(month, value);
            break;
        case 'd':
            ok = ReadNumber(text, pos, minDigits, 2, value) && SetField(day, value);
            break;
        case 'H':
            ok = ReadNumber(text, pos, minDigits, 2, value) && SetField(hour, value);
            break;
        case 'm':
            ok = ReadNumber(text, pos, minDigits, 2, value) && SetField(minute, value);
            break;
        case 's':
            ok = ReadNumber(text, pos, minDigits, 2, value) && SetField(second, value);
            break;
        case 'f': {
            // Digits past the millisecond are dropped: the value type does not hold them.
            ok = ReadNumber(text, pos, token.count, token.count, value);
            int ms = value;
            // Scales the digits to milliseconds by their count: "5" under f becomes 500, and
            // "1234567" under fffffff is divided four times to 123.
            for (int digits = token.count; digits < 3; ++digits) {
                ms *= 10;
            }
            for (int digits = token.count; digits > 3; --digits) {
                ms /= 10;
            }
            ok = ok && SetField(millisecond, ms);
            break;
        }
        default:
            ok = false;
            break;
        }
        if (!ok) {
            return false;
        }
    }
    // Text left over after the last token is a failure, not ignored.
    if (pos != text.size()) {
        return false;
    }
    // Fields the pattern does not name start from midnight on 0001-01-01, so a pattern with only a
    // time gives a time on that day.
    const int y = year.value_or(1);
    const int mo = month.value_or(1);
    const int d = day.value_or(1);
    const int h = hour.value_or(0);
    const int mi = minute.value_or(0);
    const int s = second.value_or(0);
    const int ms = millisecond.value_or(0);
    // Checked before the constructor, which would roll February 30 into March instead of refusing
    // it. `out` is written only after this, so a failed parse leaves it alone.
    if (!IsValid(y, mo, d, h, mi, s, ms)) {
        return false;
    }
    out = DateTime(y, mo, d, h, mi, s, ms, kind);
    return true;
}

} // namespace kast
