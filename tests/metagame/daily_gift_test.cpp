#include "menu_rig.h"
#include "meta_rig.h"
#include "metagame/reward_item.h"
#include "metagame/skin_shop_item.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::MenuRig;

class DailyGift : public ::testing::Test {
protected:
    void OpenGift() {
        if (MenuController::instance == nullptr) {
            rig.Open();
        }
        rig.menu().ShowDailyReward();
        h.Run(0.4f);
    }
    void CloseGift() {
        rig.gift().OnClosePanel();
        h.Run(0.4f);
    }
    // The app starts again on a later date (or the same one): the run's flag is gone and the
    // menu loads the progress again.
    void Restart(int daysLater) {
        h.clock().Advance(TimeSpan::FromDays(daysLater));
        Utils::cantakegiftdaily = false;
        ASSERT_TRUE(h.LoadScene("MainMenu"));
        h.Frames(1);
    }
    RewardItem& day(int d) { return *rig.gift()._allRewardItems[static_cast<size_t>(d - 1)]; }
    bool claimShown() { return MenuRig::Shown(rig.gift().btnClaim); }
    bool videoShown() { return MenuRig::Shown(rig.gift().btnClaimX3); }
    // The pictures of days 1 to 7: R ready, C claimed, L later; lower case without the tick.
    std::string Calendar() {
        std::string out;
        for (int d = 1; d <= 7; ++d) {
            const std::string& sprite = day(d).imgPreview->sprite;
            char c = sprite == day(d).sprSelected ? 'R' : sprite == day(d).sprHasClaim ? 'C' : 'L';
            out += day(d).gTick->activeSelf() ? c : static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }

    MenuRig rig;
    GameHarness& h = rig.h;
};

TEST_F(DailyGift, APlainClaimPaysOncePerDate) {
    testing::RecordingStore& store = testing::UseRecordingStore();
    OpenGift();
    EXPECT_EQ(Calendar(), "rllllll");
    EXPECT_TRUE(claimShown());
    EXPECT_TRUE(videoShown());
    store.commits.clear();
    store.singleWrites.clear();
    rig.Click(rig.gift().btnClaim);
    EXPECT_EQ(Utils::currentCoin, 1000);
    EXPECT_EQ(Utils::curDailyGift, 2);
    EXPECT_EQ(Calendar(), "Cllllll");
    EXPECT_FALSE(claimShown());
    EXPECT_FALSE(videoShown());
    // The date, the day and the coins land together.
    ASSERT_EQ(store.commits.size(), 1u);
    EXPECT_TRUE(store.singleWrites.empty());
    EXPECT_EQ(Preferences::GetInt("totalcoin", 0), 1000);
    EXPECT_EQ(Preferences::GetInt(Utils::KEY_CURRENT_DAILY_GIFT, 0), 2);
    EXPECT_TRUE(Utils::IsClaimReward());

    rig.gift().OnClaim(); // a second claim on the same date pays nothing
    EXPECT_EQ(Utils::currentCoin, 1000);
    CloseGift();
    EXPECT_FALSE(MenuRig::Shown(rig.menu().warningDailyReward));

    Restart(0);
    EXPECT_FALSE(MenuRig::Shown(rig.menu().warningDailyReward));
    OpenGift();
    EXPECT_EQ(Calendar().substr(0, 2), "Cl") << Calendar();
    EXPECT_FALSE(claimShown());
    EXPECT_FALSE(videoShown());
}

TEST_F(DailyGift, TheNextDateOffersTheNextDayAndAWatchedVideoPaysThreeTimes) {
    OpenGift();
    rig.gift().OnClaim();
    CloseGift();
    Restart(1);
    EXPECT_TRUE(MenuRig::Shown(rig.menu().warningDailyReward));
    OpenGift();
    EXPECT_EQ(Calendar(), "Crlllll");
    EXPECT_EQ(rig.gift()._dayIndex, 2);

    rig.Click(rig.gift().btnClaimX3);
    rig.AnswerVideo(false); // closed early: nothing paid, the event still goes
    EXPECT_EQ(Utils::currentCoin, 1000);
    EXPECT_EQ(Utils::curDailyGift, 2);
    EXPECT_EQ(rig.Count("EventReward x2_dailygift"), 1);
    EXPECT_TRUE(claimShown());

    rig.Click(rig.gift().btnClaimX3);
    rig.AnswerVideo(true);
    rig.AnswerVideo(false); // a watched video answers true, then false as it closes
    EXPECT_EQ(Utils::currentCoin, 7000);
    EXPECT_EQ(Utils::curDailyGift, 3);
    EXPECT_EQ(Calendar(), "CClllll");
    EXPECT_FALSE(claimShown());
    EXPECT_EQ(Preferences::GetInt("totalcoin", 0), 7000);
}

TEST_F(DailyGift, DaySevenGivesTheRobotAndTheCalendarStartsAgain) {
    Preferences::SetInt(Utils::KEY_CURRENT_DAILY_GIFT, 7);
    OpenGift();
    EXPECT_EQ(Calendar(), "CCCCCCr");
    EXPECT_TRUE(claimShown());
    EXPECT_FALSE(videoShown()) << "no video on day 7";
    Utils::currentCoin = 50;
    rig.Click(rig.gift().btnClaim);
    EXPECT_EQ(Utils::currentCoin, 50);
    EXPECT_TRUE(rig.hub().savehero[5].unlock);
    EXPECT_FALSE(rig.shop().skinShopItem[5]->lockObj->activeSelf());
    EXPECT_EQ(rig.Count("EventUnlockHero Robot"), 1);
    EXPECT_EQ(Utils::curDailyGift, 8);
    EXPECT_FALSE(claimShown());
    EXPECT_TRUE(Preferences::GetString("savehero", "").ends_with(R"(},{"unlock":true}])"));

    // The same date after a restart: the calendar is back at day 1 and nothing may be claimed.
    Restart(0);
    EXPECT_EQ(Utils::curDailyGift, 1);
    OpenGift();
    EXPECT_EQ(Calendar(), "lllllll");
    EXPECT_FALSE(claimShown());
    EXPECT_FALSE(videoShown());
    rig.gift().OnClaim();
    EXPECT_EQ(Utils::currentCoin, 50) << "the date of a day-7 claim pays no second gift";
    EXPECT_EQ(Utils::curDailyGift, 1);

    CloseGift();
    Restart(1);
    OpenGift();
    EXPECT_EQ(Calendar(), "rllllll");
    EXPECT_TRUE(claimShown());
}

TEST_F(DailyGift, ClosingWithoutAClaimKeepsTheMarkAndAGameLeftRunningClaimsTomorrow) {
    rig.Open();
    EXPECT_TRUE(MenuRig::Shown(rig.menu().warningDailyReward));
    OpenGift();
    EXPECT_FALSE(MenuRig::Shown(rig.menu().warningDailyReward));
    CloseGift();
    EXPECT_TRUE(MenuRig::Shown(rig.menu().warningDailyReward));

    OpenGift();
    rig.gift().OnClaim();
    CloseGift();
    h.clock().Advance(TimeSpan::FromDays(1)); // past midnight, the same run
    OpenGift();
    EXPECT_EQ(Calendar(), "Crlllll");
    rig.gift().OnClaim();
    EXPECT_EQ(Utils::currentCoin, 3000);
}

} // namespace
} // namespace kast
