#include "platform/core/time.h"
#include "platform/input/back_button.h"
#include "platform/store/preferences.h"
#include "platform/ui/button.h"
#include "services_rig.h"
#include "support/game_harness.h"

#include <gtest/gtest.h>
#include <thread>

namespace kast {
namespace {

using testing::QuickAds;
using testing::RunUntil;
using testing::ServicesRig;

// What a game callback heard, and whether it always heard it on the main thread.
struct Answers {
    std::vector<bool> values;
    bool offMain = false;
    AdsManager::AdCallback Callback() {
        return [this](bool v) {
            values.push_back(v);
            offMain = offMain || !MainThreadQueue::OnMainThread();
        };
    }
};

class AdsManagerTest : public ::testing::Test {
protected:
    explicit AdsManagerTest(AdNetworkSettings ads = QuickAds()) : services(std::move(ads)) {}

    AdsManager& Start() {
        SceneObject* o = h.Build(R"({"name": "AdsManager", "components": [{"type": "AdsManager"}]})");
        EXPECT_NE(AdsManager::Instance, nullptr);
        return *o->GetComponent<AdsManager>();
    }
    // Past the 4 s after which the banner and the rewarded video exist, with every load answered.
    void PastLateAds() {
        h.Run(AdsManager::kLateAdsDelay + 0.1f);
        services.SettleLoads(h.driver());
    }
    void Click(Button* b) {
        ASSERT_NE(b, nullptr);
        b->Click();
        h.Frames(1);
    }
    AdOverlay& overlay() { return *services.overlay(); }
    void PlayToTheReward() {
        ASSERT_TRUE(RunUntil(
            h.driver(), [this] { return overlay().rewardPaid(); }, 10.0f));
    }

    ServicesRig services;
    GameHarness h;
};

// The callback contract of rewarded videos, as a caller of ShowRewardedVideo lives it.
TEST(AdsManagerContract, RewardedVideoAnswersByHowItEnded) {
    struct Case {
        const char* name;
        bool skipLateAds;   // asked before the rewarded video exists
        float fillRate;     // 0: none ever loads
        bool watchToTheEnd; // else closed early, the question answered "close"
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"watched to the end", false, 1.0f, true, {true, false}},
        {"closed early", false, 1.0f, false, {false}},
        {"none loaded", false, 0.0f, true, {false}},
        {"in the first seconds", true, 1.0f, true, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkSettings settings = QuickAds();
        settings.fillRate = c.fillRate;
        settings.latencyMs = 3; // answers really come from the network's thread, a little later
        ServicesRig rig(settings);
        GameHarness game;
        SceneObject* o = game.Build(R"({"name": "AdsManager", "components": [{"type": "AdsManager"}]})");
        AdsManager& ads = *o->GetComponent<AdsManager>();
        if (!c.skipLateAds) {
            game.Run(AdsManager::kLateAdsDelay + 0.1f);
            rig.SettleLoads(game.driver());
        }
        Answers answers;
        ads.ShowRewardedVideo(answers.Callback());
        const bool shown = rig.overlay() != nullptr && rig.overlay()->cardShowing();
        if (shown) {
            if (c.watchToTheEnd) {
                ASSERT_TRUE(RunUntil(
                    game.driver(), [&] { return rig.overlay()->rewardPaid(); }, 10.0f));
                RunUntil(
                    game.driver(), [&] { return !answers.values.empty(); }, 1.0f);
                rig.overlay()->closeButton()->Click();
            } else {
                game.Run(0.5f);
                rig.overlay()->closeButton()->Click();
                EXPECT_TRUE(rig.overlay()->confirmShowing()); // leaving early asks first
                rig.overlay()->leaveButton()->Click();
            }
            RunUntil(
                game.driver(), [&] { return answers.values.size() >= c.expected.size(); }, 1.0f);
            game.Run(0.2f);
        }
        EXPECT_EQ(answers.values, c.expected);
        EXPECT_FALSE(answers.offMain) << "a game callback ran off the main thread";
        // A new video is on its way (or already loaded) for the next time.
        if (c.fillRate > 0.0f && !c.skipLateAds) {
            rig.SettleLoads(game.driver());
            EXPECT_TRUE(ads.IsRewardLoaded());
        }
    }
}

TEST_F(AdsManagerTest, LeavingTheQuestionForTheVideoPlaysOnAndStillPays) {
    AdsManager& ads = Start();
    PastLateAds();
    Answers answers;
    ads.ShowRewardedVideo(answers.Callback());
    h.Run(0.5f);
    const float left = overlay().secondsLeft();
    Click(overlay().closeButton());
    ASSERT_TRUE(overlay().confirmShowing());
    h.Run(1.0f);
    EXPECT_FLOAT_EQ(overlay().secondsLeft(), left); // the video waits for the answer
    Click(overlay().resumeButton());
    EXPECT_FALSE(overlay().confirmShowing());
    PlayToTheReward();
    Click(overlay().closeButton()); // after the reward the close button closes at once
    RunUntil(
        h.driver(), [&] { return answers.values.size() >= 2; }, 1.0f);
    EXPECT_EQ(answers.values, (std::vector<bool>{true, false}));
}

TEST_F(AdsManagerTest, ACardHoldsTheGameStillAndGivesItBackWhenItCloses) {
    AdsManager& ads = Start();
    PastLateAds();
    ads.ShowInterstitial(nullptr);
    ASSERT_TRUE(overlay().cardShowing());
    EXPECT_EQ(Time::timeScale, 0.0f);
    const double gameTime = Time::time;
    h.Run(0.5f);
    EXPECT_EQ(Time::time, gameTime);          // the game's clock stands still
    EXPECT_FALSE(overlay().closeAvailable()); // the interstitial holds its close button back
    BackButton::Press();                      // and so does the back key
    EXPECT_TRUE(overlay().cardShowing());
    h.Run(0.6f);
    ASSERT_TRUE(overlay().closeAvailable());
    BackButton::Press();
    EXPECT_FALSE(overlay().cardShowing());
    EXPECT_EQ(Time::timeScale, 1.0f);
    h.Run(0.1f);
    EXPECT_GT(Time::time, gameTime);
}

TEST_F(AdsManagerTest, AnInterstitialReportsItsOpeningAndClosingAndLoadsAgain) {
    AdsManager& ads = Start();
    services.SettleLoads(h.driver());
    ASSERT_TRUE(ads.IsIntersLoaded());
    Answers answers;
    ads.ShowInterstitial(answers.Callback());
    ASSERT_TRUE(RunUntil(
        h.driver(), [] { return Preferences::GetInt(AdsManager::AD_CLOSED) == 1; }, 1.0f));
    EXPECT_EQ(Preferences::GetInt(AdsManager::SPLASH_INTER_CLOSE), 0);
    EXPECT_EQ(services.Events(), std::vector<std::string>{"event_show_inter"});
    EXPECT_FALSE(ads.IsIntersLoaded());
    h.Run(1.1f);
    Click(overlay().closeButton());
    RunUntil(
        h.driver(), [&] { return !answers.values.empty(); }, 1.0f);
    EXPECT_EQ(answers.values, std::vector<bool>{true});
    EXPECT_FALSE(answers.offMain);
    EXPECT_EQ(Preferences::GetInt(AdsManager::SPLASH_INTER_CLOSE), 1);
    services.SettleLoads(h.driver());
    EXPECT_TRUE(ads.IsIntersLoaded()); // the same handle, loaded again
}

TEST(AdsManagerContract, WithNoInterstitialTheGameGoesOnAndOneIsRequested) {
    AdNetworkSettings slow = QuickAds();
    slow.latencyMs = 300; // the first interstitial is still on its way
    ServicesRig services(slow);
    GameHarness h;
    SceneObject* o = h.Build(R"({"name": "AdsManager", "components": [{"type": "AdsManager"}]})");
    AdsManager& ads = *o->GetComponent<AdsManager>();
    Answers answers;
    ads.ShowInterstitial(answers.Callback());
    EXPECT_EQ(answers.values, std::vector<bool>{true}); // at once
    ads.ShowInterstitial(nullptr);                      // no callback: only the request
    EXPECT_EQ(services.overlay(), nullptr);             // nothing was shown
    EXPECT_EQ(services.ads().counts().loads, 1);        // the load already on its way serves
    services.SettleLoads(h.driver());
    EXPECT_TRUE(ads.IsIntersLoaded());
}

class FailingAdsTest : public AdsManagerTest {
protected:
    static AdNetworkSettings Failing() {
        AdNetworkSettings s = QuickAds();
        s.failureRate = 1.0f;
        return s;
    }
    FailingAdsTest() : AdsManagerTest(Failing()) {}
};

TEST_F(FailingAdsTest, AnInterstitialThatKeepsFailingIsRequestedAgainAfterEachFailure) {
    Start();
    ASSERT_TRUE(RunUntil(
        h.driver(), [this] { return services.ads().counts().failed >= 4; }, 5.0f));
    LocalAdNetwork::Counts c = services.ads().counts();
    EXPECT_EQ(c.filled, 0);
    EXPECT_LE(c.loads, c.failed + 1); // one request at a time, each after the last failed
}

TEST_F(AdsManagerTest, TheBannerComesAfterFourSecondsHiddenAndShowsWhenAsked) {
    AdsManager& ads = Start();
    ads.ShowBanner(); // before it exists: nothing
    ads.HideBanner();
    EXPECT_FALSE(ads.banner);
    h.Run(AdsManager::kLateAdsDelay - 0.2f);
    EXPECT_FALSE(ads.banner);
    EXPECT_FALSE(ads.rewardedAd);
    PastLateAds();
    ASSERT_TRUE(ads.banner);
    ASSERT_TRUE(ads.rewardedAd);
    ASSERT_NE(services.overlay(), nullptr);
    EXPECT_FALSE(overlay().bannerShowing()); // created hidden
    ads.ShowBanner();
    h.Frames(1);
    EXPECT_TRUE(overlay().bannerShowing());
    ads.HideBanner();
    ads.InitBanner(); // what the end of a level does: a fresh hidden banner for the next one
    services.SettleLoads(h.driver());
    EXPECT_FALSE(overlay().bannerShowing());
    ads.ShowBanner();
    h.Frames(1);
    EXPECT_TRUE(overlay().bannerShowing());
}

TEST_F(AdsManagerTest, TheFirstManagerKeepsItsAdsAcrossScenesAndALaterCopyIsIdle) {
    h.world().RegisterScene("Next",
                            [](World& w) { w.CreateObject("AdsManager").AddComponent<AdsManager>(); });
    AdsManager& first = Start();
    PastLateAds();
    FullScreenAd* interstitial = first.interstitial.get();
    h.world().LoadSceneNow("Next");
    ASSERT_EQ(AdsManager::Instance, &first);
    EXPECT_EQ(first.interstitial.get(), interstitial);
    auto copies = h.world().FindObjectsOfType<AdsManager>();
    ASSERT_EQ(copies.size(), 2u);
    AdsManager* copy = copies[0] == &first ? copies[1] : copies[0];
    EXPECT_TRUE(copy->idle());
    EXPECT_FALSE(copy->interstitial);
    h.Run(AdsManager::kLateAdsDelay + 0.5f);
    EXPECT_FALSE(copy->banner);
    ASSERT_TRUE(ServiceHooks::ShowRewardedVideo);
    Answers answers;
    ServiceHooks::ShowRewardedVideo(answers.Callback()); // the hooks reach the first manager
    EXPECT_TRUE(overlay().cardShowing());
}

TEST(AdsManagerAlone, WithoutAnAdsSdkItStaysIdleAndFillsNoHooks) {
    ServiceHooks::Clear();
    GameHarness h;
    SceneObject* o = h.Build(R"({"name": "AdsManager", "components": [{"type": "AdsManager"}]})");
    EXPECT_EQ(AdsManager::Instance, nullptr);
    EXPECT_TRUE(o->GetComponent<AdsManager>()->idle());
    EXPECT_FALSE(ServiceHooks::ShowRewardedVideo);
}

} // namespace
} // namespace kast
