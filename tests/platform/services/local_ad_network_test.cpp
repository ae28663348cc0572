/*
 * Drives LocalAdNetwork through the handles it creates and checks the events they report, the odds
 * of a load and what the overlay puts on the screen. The usual order is to initialise the network
 * with an app id, create a handle, subscribe a Heard to it, load, and show once the load has been
 * answered. Answers come from another thread, so Heard collects them under a lock and the tests
 * poll it through Wait. The tests on the screen also need GameHarness to move game time forward,
 * since timers and the banner follow the game's frames.
 */
#include "platform/input/input.h"
#include "platform/services/ad_overlay.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/main_thread_queue.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "support/game_harness.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace kast {
namespace {

// Settings with a certain outcome: no delay, each load filled and none failing, with a fixed seed.
// Tests change only the values they are about.
AdNetworkSettings Quick() {
    AdNetworkSettings s;
    s.latencyMs = 0;
    s.fillRate = 1.0f;
    s.failureRate = 0.0f;
    s.seed = 3;
    return s;
}

// What one handle reported, from whichever thread.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> events;
    bool onMain = false;
    std::chrono::steady_clock::time_point first;

    void Note(const std::string& e) {
        std::lock_guard lock(mutex);
        if (events.empty()) {
            // Only the first event sets the time, which the latency test compares with the moment
            // of asking.
            first = std::chrono::steady_clock::now();
        }
        events.push_back(e);
        // Written under the same lock as the event, so a test that has seen the last expected
        // event through Wait can read the flag directly.
        onMain = onMain || MainThreadQueue::OnMainThread();
    }
    // The callbacks keep a plain pointer to this object, so it must still exist whenever the ad
    // reports something.
    AdEvents Events() {
        AdEvents e;
        e.loaded = [this] { Note("loaded"); };
        e.failedToLoad = [this](const std::string& why) { Note("failed: " + why); };
        e.opening = [this] { Note("opening"); };
        e.failedToShow = [this](const std::string& why) { Note("not shown: " + why); };
        e.earnedReward = [this] { Note("reward"); };
        e.closed = [this] { Note("closed"); };
        return e;
    }
    // Polls once a millisecond, up to 5000 times, for at least `count` events. On a timeout it
    // returns what has arrived, so a missing event shows up as a mismatch in the caller's
    // comparison and not as a hang.
    std::vector<std::string> Wait(size_t count) {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard lock(mutex);
                if (events.size() >= count) {
                    return events;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(mutex);
        return events;
    }
};

TEST(LocalAdNetwork, ALoadAnswersOnTheNetworksThreadAfterItsLatency) {
    struct Case {
        const char* name;
        float fillRate;
        float failureRate;
        std::string appId;
        std::string unitId;
        std::string expected;
    };
    const AdNetworkSettings base = Quick();
    // The network error case also has a fill rate of 1, so a failure has to win over a fill. Wrong
    // ids are answered like any other failed load, through the event and after the latency.
    const Case cases[] = {
        {"filled", 1.0f, 0.0f, base.appId, base.interstitialId, "loaded"},
        {"no fill", 0.0f, 0.0f, base.appId, base.interstitialId, "failed: no fill"},
        {"network error", 1.0f, 1.0f, base.appId, base.interstitialId, "failed: network error"},
        {"another app's unit", 1.0f, 0.0f, base.appId, "someone-else",
         "failed: no ad unit 'someone-else' in this app"},
        {"unknown app", 1.0f, 0.0f, "someone-else", base.interstitialId,
         "failed: the ad network is not initialised"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkSettings s = Quick();
        s.fillRate = c.fillRate;
        s.failureRate = c.failureRate;
        // Long enough for IsLoaded to be checked right after LoadAd, before the answer can arrive.
        s.latencyMs = 40;
        LocalAdNetwork network(s);
        network.Initialize(c.appId, nullptr);
        auto ad = network.CreateInterstitial(c.unitId);
        Heard heard;
        ad->Subscribe(heard.Events());
        const auto asked = std::chrono::steady_clock::now();
        ad->LoadAd({});
        EXPECT_FALSE(ad->IsLoaded());
        EXPECT_EQ(heard.Wait(1), std::vector<std::string>{c.expected});
        // Listeners are called on the network's thread, so they cannot assume they run on the main
        // one.
        EXPECT_FALSE(heard.onMain);
        EXPECT_GE(heard.first - asked, std::chrono::milliseconds(35));
        EXPECT_EQ(ad->IsLoaded(), c.expected == "loaded");
    }
}

TEST(LocalAdNetwork, FillAndFailureRatesHoldOverManyLoads) {
    AdNetworkSettings s = Quick();
    s.fillRate = 0.5f;
    s.failureRate = 0.2f;
    LocalAdNetwork network(s);
    network.Initialize(s.appId, nullptr);
    std::vector<std::unique_ptr<FullScreenAd>> ads;
    for (int i = 0; i < 400; ++i) {
        // The handles are kept in the vector so that each ad still exists when its answer comes.
        ads.push_back(network.CreateRewarded(s.rewardedId));
        ads.back()->LoadAd({});
    }
    // Stops as soon as all 400 loads are answered, or after 5000 sleeps if some never are.
    for (int i = 0; i < 5000 && network.counts().filled + network.counts().failed < 400; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // With 400 loads at a 40 % chance the standard deviation is about 10, so the margin of 40
    // below leaves room for roughly four of them.
    LocalAdNetwork::Counts c = network.counts();
    EXPECT_EQ(c.loads, 400);
    // 20 % fail outright; half of the rest are filled: 40 % in all.
    EXPECT_NEAR(c.filled, 160, 40);
    EXPECT_EQ(c.filled + c.failed, 400);
}

class LocalAdNetworkOnScreen : public ::testing::Test {
protected:
    LocalAdNetworkOnScreen() : network(Quick()) { network.Initialize(network.settings().appId, nullptr); }
    // Subscribes before loading so the answer cannot be missed, then waits for it. `heard` must be
    // fresh, because Wait counts events from the beginning of its list.
    std::unique_ptr<FullScreenAd> Loaded(bool rewarded, const AdRequest& request, Heard& heard) {
        auto ad = rewarded ? network.CreateRewarded(network.settings().rewardedId)
                           : network.CreateInterstitial(network.settings().interstitialId);
        ad->Subscribe(heard.Events());
        ad->LoadAd(request);
        heard.Wait(1);
        return ad;
    }
    // Declared before the network, so the game is built first and torn down last.
    GameHarness h;
    LocalAdNetwork network;
};

TEST_F(LocalAdNetworkOnScreen, OnlyALoadedAdShowsAndOnlyOneAtATime) {
    Heard first;
    Heard second;
    auto a = Loaded(false, {}, first);
    auto b = Loaded(true, {}, second);
    auto notLoaded = network.CreateInterstitial(network.settings().interstitialId);
    Heard third;
    notLoaded->Subscribe(third.Events());
    notLoaded->Show();
    EXPECT_EQ(third.Wait(1), std::vector<std::string>{"not shown: the ad is not loaded"});
    a->Show();
    EXPECT_EQ(first.Wait(2), (std::vector<std::string>{"loaded", "opening"}));
    b->Show();
    EXPECT_EQ(second.Wait(2), (std::vector<std::string>{"loaded", "not shown: another ad is on the screen"}));
    EXPECT_TRUE(b->IsLoaded()); // still there for later
    // A refused Show does not count: of three attempts only the first ad was shown.
    EXPECT_EQ(network.counts().shown, 1);
}

TEST_F(LocalAdNetworkOnScreen, ARequestNamingThisDeviceIsServedTestAds) {
    for (bool named : {true, false}) {
        Heard heard;
        AdRequest request;
        if (named) {
            // One matching id among several is enough. The other round sends an empty list and
            // expects the label to be off.
            request.testDevices = {"qa-phone", network.settings().deviceId};
        }
        auto ad = Loaded(false, request, heard);
        ad->Show();
        ASSERT_NE(network.overlay(), nullptr);
        Transform* label = network.overlay()->cardObject()->transform.Find("TopBar/TestLabel");
        ASSERT_NE(label, nullptr);
        // The label is part of the card in both cases; only its active state tells test ads from
        // others.
        EXPECT_EQ(label->gameObject().activeSelf(), named);
        // Game time has to pass the close delay before the click, here with 0.1 s to spare.
        h.Run(network.settings().closeDelay + 0.1f);
        network.overlay()->closeButton()->Click();
        EXPECT_EQ(heard.Wait(3).back(), "closed");
        EXPECT_FALSE(ad->IsLoaded()); // shown once: it must load again
    }
}

TEST_F(LocalAdNetworkOnScreen, AShowingAdPlaysOnAfterItsHandleGoes) {
    Heard heard;
    auto ad = Loaded(true, {}, heard);
    ad->Show();
    // The handle goes while the ad is on the screen, so the reward and the close must reach the
    // subscriber without it.
    ad.reset();
    // Runs past the reward time before closing, which puts "reward" ahead of "closed" in the list.
    h.Run(network.settings().rewardSeconds + 0.2f);
    network.overlay()->closeButton()->Click();
    EXPECT_EQ(heard.Wait(4), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

TEST_F(LocalAdNetworkOnScreen, TheBannerShowsOnlyWhileLoadedAndNotHidden) {
    auto banner = network.CreateBanner(network.settings().bannerId, AdPosition::Bottom);
    Heard heard;
    banner->Subscribe(heard.Events());
    banner->LoadAd({});
    // Hidden right after the load is asked for: a load that finishes later must not bring the
    // banner up by itself.
    banner->Hide();
    heard.Wait(1);
    h.Frames(1);
    ASSERT_NE(network.overlay(), nullptr);
    EXPECT_FALSE(network.overlay()->bannerShowing());
    banner->Show();
    h.Frames(1);
    EXPECT_TRUE(network.overlay()->bannerShowing());
    banner.reset(); // gone with its handle
    h.Frames(1);
    EXPECT_FALSE(network.overlay()->bannerShowing());
}

TEST_F(LocalAdNetworkOnScreen, TheCardsTopBarAndTheBannerKeepToTheEdgesOfATallScreen) {
    Screen::width = 1080;
    Screen::height = 2520; // 9:21: the canvas leaves bands above and below
    Heard heard;
    auto ad = Loaded(false, {}, heard);
    auto banner = network.CreateBanner(network.settings().bannerId, AdPosition::Bottom);
    banner->LoadAd({});
    ad->Show();
    // The sleep gives the network's thread time to answer, and the frame lets the overlay take the
    // banner up. Both are needed, as the load was not waited for.
    for (int i = 0; i < 200 && !network.overlay()->bannerShowing(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.Frames(1);
    }
    ASSERT_TRUE(network.overlay()->bannerShowing());
    // Turns a widget's centre from canvas units into a pixel row, counted from the top of the
    // screen.
    auto screenY = [](SceneObject& o) {
        const Widget* w = o.GetComponent<Widget>();
        const Canvas* c = w->canvas();
        return c->CanvasToPixels(w->RectInCanvas().Center(), 1080.0f, 2520.0f).y;
    };
    EXPECT_LT(screenY(network.overlay()->cardObject()->transform.Find("TopBar/CloseTimer")->gameObject()),
              120.0f);
    // The banner's centre must lie below row 2360, within 160 pixels of the bottom edge.
    EXPECT_GT(screenY(*network.overlay()->bannerObject()), 2520.0f - 160.0f);
}

} // namespace
} // namespace kast
