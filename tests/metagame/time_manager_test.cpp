#include "meta_rig.h"
#include "metagame/time_manager.h"
#include "platform/core/log.h"
#include "platform/store/preferences.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kast {
namespace {

std::vector<std::string> g_warnings;
void Catch(log::Level level, std::string_view text) {
    if (level != log::Level::Info) {
        g_warnings.emplace_back(text);
    }
}

// The spin timer on the fake clock. Nothing of the store is set unless a test sets it.
class SpinTimer : public ::testing::Test {
protected:
    SpinTimer() {
        g_warnings.clear();
        log::SetSink(&Catch);
    }
    ~SpinTimer() override { log::SetSink(nullptr); }

    DateTime Now() { return h.clock().NowUtc(); }
    // "LastSaveTime" that far before now (negative: in the future).
    void StartedAgo(TimeSpan ago) {
        Preferences::SetString(timeManager::LAST_SAVE_TIME, timeManager::FormatStoredTime(Now() - ago));
    }
    static void Spins(float n) { Preferences::SetFloat(timeManager::VALUE_SPIN, n); }
    static float Stored() { return Preferences::GetFloat(timeManager::VALUE_SPIN, -1.0f); }
    static std::string Started() { return Preferences::GetString(timeManager::LAST_SAVE_TIME, "(none)"); }
    // Creates the run's timer; its first frame grants the bonus and takes the first step.
    timeManager& Create() {
        SceneObject* o = h.Build(R"({"name": "TimeManager", "components": [{"type": "timeManager"}]})");
        EXPECT_NE(o, nullptr);
        h.Frames(1);
        EXPECT_NE(timeManager::Instance, nullptr);
        return *timeManager::Instance;
    }
    std::string Shown() { return timeManager::Instance->mm + ":" + timeManager::Instance->ss; }
    // The clock moves on, and a second of play lets the countdown take a step.
    void Later(TimeSpan span) {
        h.clock().Advance(span);
        h.Run(1.05f);
    }

    GameHarness h;
};

TEST(SpinTimerBonus, PaysOneRefillPerHalfHourAwayAndOneForThePeriodUnderWay) {
    struct Case {
        const char* what;
        float spins; // stored before the start; < 0: none stored
        int minutesAgo;
        bool stored; // "LastSaveTime" is stored
        float after;
    };
    const Case cases[] = {
        {"empty store: full", -1, 0, false, -1},
        {"no start stored", 0, 0, false, 5},
        {"10 minutes away", 20, 10, true, 25},
        {"29 minutes away", 20, 29, true, 25},
        {"30 minutes away", 20, 30, true, 30},
        {"95 minutes away", 20, 95, true, 40},
        {"95 minutes away, capped", 35, 95, true, 50},
        {"days away", 0, 60 * 24 * 400, true, 50},
        {"clock set back 29 minutes", 20, -29, true, 25},
        {"clock set back 30 minutes", 20, -30, true, 20},
        {"clock set back 40 minutes", 20, -40, true, 20},
        {"already full", 50, 95, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness fresh;
        if (c.spins >= 0) {
            Preferences::SetFloat(timeManager::VALUE_SPIN, c.spins);
        }
        if (c.stored) {
            Preferences::SetString(
                timeManager::LAST_SAVE_TIME,
                timeManager::FormatStoredTime(fresh.clock().NowUtc() - TimeSpan(0, c.minutesAgo, 0)));
        }
        fresh.Build(R"({"components": [{"type": "timeManager"}]})");
        fresh.Frames(1);
        EXPECT_EQ(Preferences::GetFloat(timeManager::VALUE_SPIN, -1.0f), c.after);
    }
}

TEST_F(SpinTimer, AfterTheBonusTheCountdownGoesOnWithThePeriodUnderWay) {
    Spins(20);
    StartedAgo(TimeSpan(1, 35, 0));
    Create(); // three whole periods and the one under way: 40
    EXPECT_EQ(Stored(), 40.0f);
    EXPECT_EQ(Shown(), "24:56"); // 5:03 into the fourth period; the paid ones are not paid again
    Later(TimeSpan(0, 24, 55));
    EXPECT_EQ(Stored(), 40.0f);
    Later(TimeSpan(0, 0, 1));
    EXPECT_EQ(Stored(), 45.0f);
}

TEST_F(SpinTimer, TheStoredFormIsExactAndADamagedOneStartsAFreshPeriod) {
    const DateTime at(2024, 3, 5, 14, 7, 9, 640, DateTime::Kind::Utc);
    EXPECT_EQ(timeManager::FormatStoredTime(at), "2024-03-05 14:07:09Z");
    DateTime back;
    ASSERT_TRUE(timeManager::ParseStoredTime("2024-03-05 14:07:09Z", back));
    EXPECT_EQ(back, DateTime(2024, 3, 5, 14, 7, 9, 0, DateTime::Kind::Utc));
    for (const char* bad : {"", "2024-03-05 14:07:09", "2024-03-05T14:07:09Z", "2024-3-5 14:07:09Z",
                            "2024-02-30 10:00:00Z", "2024-03-05 14:07:09Z ", "yesterday"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(timeManager::ParseStoredTime(bad, back));
    }

    // A text that does not parse reads as now, says so, and is replaced, so the countdown runs.
    Spins(20);
    Preferences::SetString(timeManager::LAST_SAVE_TIME, "yesterday");
    EXPECT_EQ(timeManager::GetDateTime(timeManager::LAST_SAVE_TIME, at), at);
    g_warnings.clear();
    Create();
    EXPECT_EQ(Stored(), 25.0f);
    EXPECT_EQ(Started(), timeManager::FormatStoredTime(Now()));
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("yesterday"), std::string::npos);
    Later(TimeSpan(0, 10, 0));
    EXPECT_EQ(Shown(), "19:59");
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST(SpinTimerStart, AStartNoCountdownCouldReachIsReplacedByNowAndTheRefillStillComes) {
    struct Case {
        const char* what;
        const char* stored; // nullptr: none; "+M": M minutes ahead of the clock
        float spinsAfterStart;
        const char* shown; // right after the start
        int warnings;
    };
    const Case cases[] = {
        {"none stored", nullptr, 25, "29:59", 0},
        {"not a date", "yesterday", 25, "29:59", 1},
        {"cut short", "2026-03-14 09:3", 25, "29:59", 1},
        {"29 minutes ahead: counts the longer way", "+29", 25, "58:59", 0},
        {"30 minutes ahead: the clock was set back", "+30", 20, "29:59", 1},
        {"five hours ahead", "+300", 20, "29:59", 1},
        {"years ahead", "2099-12-31 23:59:59Z", 20, "29:59", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        g_warnings.clear();
        log::SetSink(&Catch);
        Preferences::SetFloat(timeManager::VALUE_SPIN, 20.0f);
        if (c.stored != nullptr && c.stored[0] == '+') {
            const DateTime ahead = h.clock().NowUtc() + TimeSpan(0, std::atoi(c.stored + 1), 0);
            Preferences::SetString(timeManager::LAST_SAVE_TIME, timeManager::FormatStoredTime(ahead));
        } else if (c.stored != nullptr) {
            Preferences::SetString(timeManager::LAST_SAVE_TIME, c.stored);
        }
        h.Build(R"({"components": [{"type": "timeManager"}]})");
        h.Frames(1);
        timeManager& timer = *timeManager::Instance;
        EXPECT_EQ(Preferences::GetFloat(timeManager::VALUE_SPIN, -1.0f), c.spinsAfterStart);
        EXPECT_EQ(timer.mm + ":" + timer.ss, c.shown);
        EXPECT_EQ(static_cast<int>(g_warnings.size()), c.warnings);
        DateTime start;
        EXPECT_TRUE(
            timeManager::ParseStoredTime(Preferences::GetString(timeManager::LAST_SAVE_TIME, ""), start))
            << "the countdown has a start to count from";
        // Whatever the start was, an hour brings a refill (and no more warnings).
        h.clock().Advance(TimeSpan(1, 0, 0));
        h.Run(1.05f);
        EXPECT_GT(Preferences::GetFloat(timeManager::VALUE_SPIN, -1.0f), c.spinsAfterStart);
        EXPECT_EQ(static_cast<int>(g_warnings.size()), c.warnings);
        log::SetSink(nullptr);
    }
}

TEST_F(SpinTimer, TheCountdownShowsTwoDigitsFrom2959DownTo0000) {
    struct Case {
        TimeSpan elapsed;
        const char* shown;
    };
    const Case cases[] = {
        {TimeSpan(0, 0, 0), "29:59"},           {TimeSpan(0, 19, 50), "10:09"},
        {TimeSpan(0, 0, 19, 49, 500), "10:09"}, // half a second into the next: still 10:09 left
        {TimeSpan(0, 19, 49), "10:10"},         {TimeSpan(0, 24, 50), "05:09"},
        {TimeSpan(0, 20, 0), "09:59"},          {TimeSpan(0, 29, 58), "00:01"},
        {TimeSpan(0, -5, 0), "34:59"}, // a clock set back a little counts the longer way
    };
    Spins(30);
    StartedAgo({});
    Create();
    const std::string start = Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        DateTime from;
        ASSERT_TRUE(timeManager::ParseStoredTime(start, from));
        h.clock().Set(from + c.elapsed);
        h.Run(1.05f);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(SpinTimer, ARefillComesAtTheEndOfEachPeriodWhateverTheStepsSkip) {
    testing::RecordingStore& store = testing::UseRecordingStore();
    Spins(25);
    StartedAgo({});
    timeManager& timer = Create(); // 30 with the bonus
    const std::string start = Started();
    EXPECT_EQ(Stored(), 30.0f);

    Later(TimeSpan(0, 0, 29, 58, 600));
    EXPECT_EQ(Stored(), 30.0f);
    EXPECT_EQ(Shown(), "00:00");
    store.commits.clear();
    Later(TimeSpan(0, 0, 0, 1, 500)); // the step lands at 30:00.1: second 59 never came
    EXPECT_EQ(Stored(), 35.0f);
    ASSERT_EQ(store.commits.size(), 1u) << "the spins and the new period start land together";
    EXPECT_EQ(store.commits[0],
              (std::vector<std::string>{timeManager::VALUE_SPIN, timeManager::LAST_SAVE_TIME}));
    DateTime from;
    ASSERT_TRUE(timeManager::ParseStoredTime(start, from));
    EXPECT_EQ(Started(), timeManager::FormatStoredTime(from + timer.ThreeHour));
    EXPECT_EQ(Shown(), "29:57");

    // An app paused for an hour and a half pays its three periods when it comes back, and the one
    // under way goes on.
    Later(TimeSpan(1, 30, 0));
    EXPECT_EQ(Stored(), 50.0f);
    EXPECT_FALSE(timer.counting());
    EXPECT_EQ(Shown(), "29:59");
}

TEST_F(SpinTimer, ThePeriodThatFillsTheSpinsKeepsItsStartAndTheNextSpinStartsOne) {
    Spins(40);
    StartedAgo({});
    timeManager& timer = Create(); // 45
    const std::string start = Started();
    Later(TimeSpan(0, 29, 58));
    EXPECT_EQ(Stored(), 45.0f);
    Later(TimeSpan(0, 0, 1));
    EXPECT_EQ(Stored(), 50.0f);
    EXPECT_EQ(Started(), start);
    Later(TimeSpan(0, 45, 0)); // full: nothing counts, nothing is paid
    EXPECT_EQ(Stored(), 50.0f);
    EXPECT_EQ(Shown(), "29:59");

    timer.StartMainTimer(); // at 50 it starts nothing
    EXPECT_EQ(Started(), start);
    Spins(49); // a spin was spent
    timer.StartMainTimer();
    EXPECT_EQ(Started(), timeManager::FormatStoredTime(Now()));
    EXPECT_TRUE(timer.counting());
    Later(TimeSpan(0, 10, 0));
    Spins(48);
    timer.StartMainTimer(); // a period runs: a later call leaves it
    Later(TimeSpan(0, 19, 59));
    EXPECT_EQ(Stored(), 50.0f);
}

TEST_F(SpinTimer, TheFirstSpinOfARunStartsAFreshPeriodAndTheEmptyStoreWaitsForIt) {
    timeManager& timer = Create(); // empty store: full, no period
    EXPECT_FALSE(Preferences::HasKey(timeManager::VALUE_SPIN));
    Later(TimeSpan(2, 0, 0));
    EXPECT_EQ(Shown(), "29:59");
    EXPECT_FALSE(Preferences::HasKey(timeManager::LAST_SAVE_TIME));

    Spins(9); // the slot machine's first spin
    timer.StartMainTimer();
    EXPECT_TRUE(timer.timerWasActive);
    Later(TimeSpan(0, 29, 59));
    EXPECT_EQ(Stored(), 14.0f);
}

TEST_F(SpinTimer, OneTimerServesTheRunAndACopyGrantsNoSecondBonus) {
    Spins(20);
    StartedAgo(TimeSpan(0, 5, 0));
    timeManager& first = Create();
    EXPECT_EQ(Stored(), 25.0f);
    Create();
    EXPECT_EQ(timeManager::Instance, &first);
    EXPECT_EQ(Stored(), 25.0f);
    EXPECT_EQ(h.world().FindObjectsOfType<timeManager>().size(), 1u);
}

} // namespace
} // namespace kast
