#include <gtest/gtest.h>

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
        m_clock = clock.get();
        Clocks::Use(std::move(clock));
    }
    void TearDown() override {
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
    for (auto [stored, loaded] : {std::pair{7, 7}, std::pair{8, 1}, std::pair{12, 1}}) {
        Preferences::SetInt(Utils::KEY_CURRENT_DAILY_GIFT, stored);
        Utils::LoadGameData();
        EXPECT_EQ(Utils::curDailyGift, loaded) << stored;
    }
}

TEST_F(UtilsTest, FlagsSaveTheirCurrentValue) {
    Utils::isSoundOn = false;
    Utils::ChangeSound();
    EXPECT_EQ(Preferences::GetInt(Utils::CHANGE_SOUND, -1), 0);
    Utils::isSoundOn = true;
    Utils::LoadGameData();
    EXPECT_FALSE(Utils::isSoundOn);

    Utils::LEVEL_INDEX = 4;
    Utils::SaveLevel();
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
    m_clock->Advance(TimeSpan::FromHours(2));
    EXPECT_FALSE(Utils::IsClaimReward());
    m_clock->Set(DateTime(2027, 7, 9, 8, 0, 0)); // the text carries no year
    EXPECT_TRUE(Utils::IsClaimReward());
    m_clock->Set(DateTime(2026, 12, 25, 8, 0, 0));
    EXPECT_EQ(Utils::TodayRewardText(), "25_12");
}

} // namespace
} // namespace kast
