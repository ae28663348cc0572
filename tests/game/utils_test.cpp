/*
 * Checks that what Utils saves comes back through LoadGameData, and that damaged or out-of-range
 * stored values load as something usable. The fixture puts an empty in-memory store and a hand-set
 * clock behind the global Preferences and Clocks, so nothing stored passes from one test to the
 * next. The Utils fields are static and do carry over, so tests overwrite or reload them before
 * reading. The last test swaps in a store that dies after one write.
 */
#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "game/utils.h"
#include "platform/store/clocks.h"
#include "platform/store/fake_clock.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preferences.h"

namespace kast {
namespace {

class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::Use(std::make_unique<MemoryPreferenceStore>());
        auto clock = std::make_unique<FakeClock>(DateTime(2026, 7, 9, 10, 0, 0));
        // Keep the raw pointer before the move below empties `clock`; Clocks owns the object from
        // then on.
        m_clock = clock.get();
        Clocks::Use(std::move(clock));
    }
    void TearDown() override {
        // m_clock must not be used past this point, because the clock it points to has been
        // replaced.
        Clocks::Use(nullptr);
        Preferences::Use(nullptr);
    }
    FakeClock* m_clock = nullptr;
};

TEST_F(UtilsTest, FirstLaunchDefaults) {
    Utils::currentCoin = 77;
    Utils::LoadGameData();
    EXPECT_EQ(Utils::LEVEL_INDEX, 0);
    EXPECT_TRUE(Utils::isSoundOn);
    EXPECT_TRUE(Utils::isMusicOn);
    EXPECT_FALSE(Utils::isVibrateOn);
    EXPECT_FALSE(Utils::useMediumImage);
    EXPECT_EQ(Utils::curDailyGift, 1);
    EXPECT_FALSE(Utils::IsClaimReward());
    EXPECT_EQ(Utils::RealLevelIndex(), 0);
    EXPECT_EQ(Utils::currentCoin, 77); // coins belong to the save hub
}

TEST_F(UtilsTest, DailyGiftDayWrapsFromEight) {
    // A day past 7 restarts at 1 and is not taken modulo 7: 12 loads as 1, not 5.
    for (auto [stored, loaded] : {std::pair{7, 7}, std::pair{8, 1}, std::pair{12, 1}}) {
        Preferences::SetInt(Utils::KEY_CURRENT_DAILY_GIFT, stored);
        Utils::LoadGameData();
        EXPECT_EQ(Utils::curDailyGift, loaded) << stored;
    }
}

TEST_F(UtilsTest, FlagsSaveTheirCurrentValue) {
    Utils::isSoundOn = false;
    // ChangeSound does not toggle; it stores the flag as it stands, so false is written as 0.
    Utils::ChangeSound();
    EXPECT_EQ(Preferences::GetInt(Utils::CHANGE_SOUND, -1), 0);
    Utils::isSoundOn = true;
    Utils::LoadGameData();
    EXPECT_FALSE(Utils::isSoundOn);

    Utils::LEVEL_INDEX = 4;
    Utils::SaveLevel();
    // Overwritten so that the 4 read below can only have come from the store.
    Utils::LEVEL_INDEX = 0;
    Utils::LoadGameData();
    EXPECT_EQ(Utils::LEVEL_INDEX, 4);
}

TEST_F(UtilsTest, DailyRewardIsClaimedForOneLocalDay) {
    Utils::HasClaimReward();
    EXPECT_EQ(Utils::SReward(), "9_7");
    EXPECT_TRUE(Utils::IsClaimReward());
    m_clock->Advance(TimeSpan::FromHours(13)); // 23:00, same day
    EXPECT_TRUE(Utils::IsClaimReward());
    // 23:00 plus two hours is 01:00 on the 10th, so the stored "9_7" no longer matches today.
    m_clock->Advance(TimeSpan::FromHours(2));
    EXPECT_FALSE(Utils::IsClaimReward());
    m_clock->Set(DateTime(2027, 7, 9, 8, 0, 0)); // the text carries no year
    EXPECT_TRUE(Utils::IsClaimReward());
    m_clock->Set(DateTime(2026, 12, 25, 8, 0, 0));
    EXPECT_EQ(Utils::TodayRewardText(), "25_12");
    m_clock->Set(DateTime(2028, 2, 29, 8, 0, 0)); // a leap day is a day like any other
    Utils::HasClaimReward();
    EXPECT_TRUE(Utils::IsClaimReward());
    for (const char* damaged : {"", "29_02", "32_1", "1_13", "x_y", "7", "9_7_1"}) {
        EXPECT_EQ(Utils::IsRewardText(damaged), false) << damaged;
    }
    Preferences::SetString(Utils::KEY_DAILY_REWARD, "junk");
    EXPECT_FALSE(Utils::IsClaimReward());
}

TEST_F(UtilsTest, StoredNumbersAreReadWithinWhatTheyMean) {
    struct Case {
        int storedLevel;
        int level;
        int storedDay;
        int day;
        int storedTemplate;
        int templateIndex;
    };
    // The level is held between 0 and kMaxLevelIndex and the day falls back to 1, but the template
    // only has a floor of 0: 2147483647 comes back unchanged.
    const Case cases[] = {
        {2147483647, Utils::kMaxLevelIndex, 7, 7, 2147483647, 2147483647},
        {-5, 0, 0, 1, -3, 0},
        {-2147483647 - 1, 0, -9, 1, 4, 4},
        {41, 41, 12, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLevel);
        Preferences::SetInt(Utils::LEVEL_KEY, c.storedLevel);
        Preferences::SetInt(Utils::KEY_CURRENT_DAILY_GIFT, c.storedDay);
        Preferences::SetInt(Utils::REAL_INDEX_LEVEL_PLAY, c.storedTemplate);
        Utils::LoadGameData();
        EXPECT_EQ(Utils::LEVEL_INDEX, c.level);
        // An uncapped 2147483647 would overflow when 1 is added.
        EXPECT_GT(Utils::LEVEL_INDEX + 1, 0); // the level number shown
        EXPECT_EQ(Utils::curDailyGift, c.day);
        EXPECT_EQ(Utils::RealLevelIndex(), c.templateIndex); // past the catalogue: chosen again
    }
}

// A store that takes one write, or one commit, and then no more: the process was killed, or the
// disk filled, right after it.
class DyingStore : public MemoryPreferenceStore {
protected:
    // The first single write lands and later ones vanish silently, as a caller would see it.
    void Write(std::string_view key, const Value& value) override {
        if (m_alive) {
            MemoryPreferenceStore::Write(key, value);
        }
        m_alive = false;
    }
    bool WriteAll(const std::vector<Entry>& entries) override {
        if (!m_alive) {
            return false;
        }
        // The base Write is named explicitly: this class's own Write would drop every entry after
        // the first.
        for (const Entry& e : entries) {
            MemoryPreferenceStore::Write(e.first, e.second);
        }
        m_alive = false;
        return true;
    }

private:
    bool m_alive = true;
};

TEST_F(UtilsTest, TheLevelAndItsLayoutAreSavedAsOne) {
    Preferences::Use(std::make_unique<DyingStore>());
    // Saved as two separate writes, the second key would be lost and read back as -1.
    GameManager::SetLevelToPlay(19); // level 20 plays template 19 of the game's catalogue
    EXPECT_EQ(Preferences::GetInt(Utils::LEVEL_KEY, -1), 19);
    EXPECT_EQ(Preferences::GetInt(Utils::REAL_INDEX_LEVEL_PLAY, -1), 19);
}

} // namespace
} // namespace kast
