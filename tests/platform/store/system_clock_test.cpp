#include "platform/store/system_clock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace kast {
namespace {

// Sets the process time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        m_old = m_had ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (m_had) {
            setenv("TZ", m_old.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    bool m_had = false;
    std::string m_old;
};

TEST(SystemClock, UtcFollowsTheWallClockAndLocalTheTimeZone) {
    TimeZone zone("XYZ-3"); // three hours east of UTC, no daylight saving
    SystemClock clock;
    const DateTime epoch(1970, 1, 1, 0, 0, 0, 0, DateTime::Kind::Utc);
    // The fine wall clock, as the clock reads it: std::time reads a coarser one, which can lag
    // a few milliseconds behind and so be a whole second behind just after a second begins.
    auto wall = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const double before = std::floor(wall() * 1000.0) / 1000.0; // the clock keeps milliseconds
    const DateTime utc = clock.NowUtc();
    const DateTime local = clock.NowLocal();
    const double after = wall();

    EXPECT_EQ(utc.GetKind(), DateTime::Kind::Utc);
    EXPECT_EQ(local.GetKind(), DateTime::Kind::Local);
    const double seconds = (utc - epoch).TotalSeconds();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_NEAR((local - utc).TotalHours(), 3.0, 1.0 / 60.0);
}

} // namespace
} // namespace kast
