#include "game/game_manager.h"
#include "game/utils.h"
#include "platform/core/time.h"
#include "platform/store/store_test_support.h"
#include "platform/ui/button.h"
#include "services_rig.h"
#include "support/game_harness.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::QuickAds;
using testing::RunUntil;
using testing::ServicesRig;
using testing::TapUI;
using testing::WaitFor;

// The authored play scene with the local services, played as a player would: real taps on the
// level, on the panel and on the ad card, level 1 of the shipped catalogue.
class ServicesInPlay : public ::testing::Test {
protected:
    static constexpr Vec2 kWinningPin{-1.25f, -0.55f};
    static constexpr Vec2 kLosingPin{1.25f, -0.55f};

    ServicesInPlay() : services(QuickAds(), folder.File("analytics.jsonl")) {}

    GameManager& gm() { return *GameManager::Instance; }
    Driver& driver() { return h.driver(); }

    // Plays level 1 to the panel of `look`, and waits for the rewarded video the panel offers.
    void PlayTo(GameManager::PanelLook look) {
        Utils::LEVEL_INDEX = 0;
        ASSERT_TRUE(h.LoadScene(GameManager::kPlayScene));
        h.Run(1.2f);
        h.Tap(look == GameManager::PanelLook::Win ? kWinningPin : kLosingPin);
        ASSERT_TRUE(RunUntil(
            driver(), [this] { return gm().panelLook() != GameManager::PanelLook::None; }, 8.0f));
        ASSERT_EQ(gm().panelLook(), look);
        ASSERT_TRUE(RunUntil(
            driver(), [] { return AdsManager::Instance->IsRewardLoaded(); }, 8.0f));
        h.Run(0.5f); // the panel has settled
    }
    AdOverlay& card() { return *services.overlay(); }
    // The rewarded card plays to its end, where it pays.
    void WatchToTheEnd() {
        ASSERT_NE(services.overlay(), nullptr);
        ASSERT_TRUE(card().cardShowing());
        ASSERT_TRUE(RunUntil(
            driver(), [this] { return card().rewardPaid(); }, 10.0f));
    }
    long Position(const std::vector<std::string>& events, const std::string& name) {
        auto it = std::find(events.begin(), events.end(), name);
        return it == events.end() ? -1 : it - events.begin();
    }

    kast::testing::TempFolder folder;
    ServicesRig services;
    GameHarness h;
};

TEST_F(ServicesInPlay, SkippingALostLevelWatchesTheVideoToTheEndAndMovesOn) {
    PlayTo(GameManager::PanelLook::Lose);
    Ref<GameManager> lost(&gm()); // a pointer could come back as the next level's controller
    TapUI(driver(), *gm().btnSkipLevelLose);
    ASSERT_TRUE(services.overlay() != nullptr && card().cardShowing());

    // Under the card the panel takes no press.
    TapUI(driver(), *lost->btnReplay2);
    h.Frames(1);
    EXPECT_TRUE(lost);

    WatchToTheEnd();
    ASSERT_TRUE(WaitFor(driver(), [&lost] { return !lost; })) << "no next level";
    EXPECT_EQ(Utils::LEVEL_INDEX, 1);
    EXPECT_TRUE(card().cardShowing()); // the next level waits under the card until it is closed
    EXPECT_EQ(Time::timeScale, 0.0f);
    TapUI(driver(), card().closeButton()->gameObject());
    EXPECT_FALSE(card().cardShowing());
    EXPECT_EQ(Time::timeScale, 1.0f);
    h.Run(1.0f);
    EXPECT_EQ(gm().gameState, GameManager::GAMESTATE::PLAYING); // level 2 is on

    const std::vector<std::string> events = services.Events();
    const long failed = Position(events, "event_level_failed_1");
    const long skipped = Position(events, "event_reward_ads_skip_level_2");
    ASSERT_GE(failed, 0);
    ASSERT_GE(skipped, 0);
    EXPECT_LT(failed, skipped);
    EXPECT_EQ(Position(events, "event_level_start_1"), 0);
    EXPECT_GT(Position(events, "event_level_start_2"), failed);
}

TEST_F(ServicesInPlay, TheTripledRewardPaysOnceAndMovesOn) {
    PlayTo(GameManager::PanelLook::Win);
    ASSERT_EQ(Utils::currentCoin, Utils::BASE_COIN);
    Ref<GameManager> won(&gm());
    TapUI(driver(), *gm().btnx3Coin);
    TapUI(driver(), *won->btnx3Coin); // a second press lands on the card, not on the button
    WatchToTheEnd();
    ASSERT_TRUE(WaitFor(driver(), [&won] { return !won; }));
    EXPECT_EQ(Utils::currentCoin, Utils::BASE_COIN + GameManager::kRewardVideoCoins);
    TapUI(driver(), card().closeButton()->gameObject());
    EXPECT_FALSE(card().cardShowing());
    h.Run(2.0f);
    EXPECT_EQ(Utils::currentCoin, Utils::BASE_COIN + GameManager::kRewardVideoCoins);
    EXPECT_EQ(Utils::LEVEL_INDEX, 1);
    const std::vector<std::string> events = services.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "event_reward_ads_x3_reward_win"), 1);
    EXPECT_GE(Position(events, "event_level_completed_1"), 0);
}

} // namespace
} // namespace kast
