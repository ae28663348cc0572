/*
 * Tests MyAnalytic from two sides: the event names it writes to the analytics sink, and the remote
 * values it fetches and stores in DataParam. Most remote tests use RemoteScene, which installs the
 * services, builds a scene with the component and runs frames until the future of a fetch is
 * ready. The answers come from a local HTTP server, whose handlers run on other threads, so
 * request counts are atomic. ServicesRig sets DataParam to 2, 30 and 2 before and after each use,
 * while the registered remote defaults are 2, 30 and 5; the third value tells the two apart.
 */
#include "platform/store/store_test_support.h"
#include "services_rig.h"
#include "support/game_harness.h"
#include "support/local_http_server.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace kast {
namespace {

using testing::LocalHttpServer;
using testing::QuickAds;
using testing::RunUntil;
using testing::ServicesRig;
using testing::WaitFor;

// Wall-clock milliseconds, to be compared with throttledEndTime, which is in the same unit.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(MyAnalyticEvents, EveryEventIsNamedAsTheGameReportsIt) {
    ServicesRig services;
    // These static calls need the installed services but no component in a scene.
    MyAnalytic::EventLevelStart(1);
    MyAnalytic::EventLevelStart(12);
    MyAnalytic::EventLevelCompleted(3);
    MyAnalytic::EventLevelFailed(40);
    MyAnalytic::EventReward("x3_reward_win");
    MyAnalytic::EventReward("skip_level_4");
    MyAnalytic::EventShowInter();
    MyAnalytic::EventUnlockHero("Knight");
    // An empty name is still reported, and leaves the event ending in an underscore.
    MyAnalytic::EventUnlockHero("");
    EXPECT_EQ(services.Events(),
              (std::vector<std::string>{
                  "event_level_start_1", "event_level_start_12", "event_level_completed_3",
                  "event_level_failed_40", "event_reward_ads_x3_reward_win", "event_reward_ads_skip_level_4",
                  "event_show_inter", "event_unlock_hero_Knight", "event_unlock_hero_"}));
}

TEST(MyAnalyticEvents, TheComponentServesTheHooksWhileItLives) {
    // Declared outside the inner scope so that the sink can still be read once the component is
    // gone.
    ServicesRig services;
    {
        GameHarness h;
        h.Build(R"({"name": "MyAnalytic", "components": [{"type": "MyAnalytic"}]})");
        // An assertion that stops the test, because the next line calls the hook.
        ASSERT_TRUE(ServiceHooks::EventLevelFailed);
        ServiceHooks::EventLevelFailed(5);
        ServiceHooks::EventUnlockHero("Mage");
    }
    // The rig clears the hooks too, but not before its destructor runs, so an empty hook here is
    // the work of the scene's teardown.
    EXPECT_FALSE(ServiceHooks::EventLevelFailed);
    EXPECT_EQ(services.Events(),
              (std::vector<std::string>{"event_level_failed_5", "event_unlock_hero_Mage"}));
}

// A scene with a MyAnalytic whose remote values come from `source`.
struct RemoteScene {
    // The default expiry of 12 hours keeps fetched values fresh for a whole test; passing 0 makes
    // a repeated fetch go to the source again.
    explicit RemoteScene(const std::string& source, double cacheExpirySeconds = 12 * 3600.0)
        : services(QuickAds(), "", Settings(source, cacheExpirySeconds)) {
        SceneObject* o = h.Build(R"({"name": "MyAnalytic", "components": [{"type": "MyAnalytic"}]})");
        analytic = o->GetComponent<MyAnalytic>();
    }
    static RemoteConfigSettings Settings(const std::string& source, double cacheExpirySeconds) {
        RemoteConfigSettings s;
        s.source = source;
        s.cacheExpirySeconds = cacheExpirySeconds;
        // Well below the ten seconds WaitFor allows, so a source that does not answer ends as a
        // failed fetch and not as a failed wait.
        s.timeoutSeconds = 2.0;
        return s;
    }
    // Runs the scene until the fetch its set-up started has been applied.
    bool SetUp() {
        // The future is not valid until the component has started its fetch, and waiting on an
        // invalid one is undefined, so valid() comes first. The zero wait merely polls, which lets
        // WaitFor go on running frames.
        return WaitFor(h.driver(), [this] {
            const auto& task = analytic->setUpFetch();
            return task.valid() && task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }
    // For a later fetch, whose future the caller already holds. Returns false if it is not ready
    // within WaitFor's ten seconds.
    bool Finish(const std::shared_future<void>& task) {
        return WaitFor(h.driver(), [&task] {
            return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }

    // Order matters: members are destroyed in reverse, so the scene in h goes while the services
    // it uses are still installed.
    ServicesRig services;
    GameHarness h;
    // Not owned; it points into the scene held by h.
    MyAnalytic* analytic = nullptr;
};

// What the server sends back. An empty retryAfter means that no Retry-After header is sent.
struct Answer {
    int status;
    std::string body;
    std::string retryAfter;
};

// Registers the route before starting the server. The handler keeps its own copy of the answer,
// since callers pass temporaries, but holds just a pointer to the counter, which must therefore
// outlive the server.
LocalHttpServer& Serve(LocalHttpServer& server, const Answer& answer, std::atomic<int>* requests = nullptr) {
    server.server().Get("/values", [answer, requests](const httplib::Request&, httplib::Response& res) {
        if (requests != nullptr) {
            ++*requests;
        }
        res.status = answer.status;
        if (!answer.retryAfter.empty()) {
            res.set_header("Retry-After", answer.retryAfter);
        }
        res.set_content(answer.body, "application/json");
    });
    server.Start();
    return server;
}

// Every outcome of a fetch from a server, and what it leaves in the three pacing values.
TEST(MyAnalyticRemote, EachOutcomeOfAFetchStoresWhatItMay) {
    struct Case {
        const char* name;
        Answer answer;
        LastFetchStatus status;
        FetchFailureReason reason;
        int levelDelay;
        float timeDelay;
        int firstOpen;
    };
    using S = LastFetchStatus;
    using R = FetchFailureReason;
    // A key missing from a successful answer gives its registered default, and so does a failed
    // fetch: 2, 30 and 5. Values are stored in the order level, time, first open, and one that is
    // not a whole number ends the storing. With "4.5" as TimeDelay, the 4 before it is stored, the
    // time stays at 30, and the last stays at the rig's start value 2 although the server sent 9.
    // The fetch itself still counts as a success.
    const Case cases[] = {
        {"success",
         {200, R"({"LevelDelay": 3, "TimeDelay": 45, "FirstOpenDelay": 7})", ""},
         S::Success,
         R::None,
         3,
         45.0f,
         7},
        {"values as text",
         {200, R"({"LevelDelay": "3", "TimeDelay": "45", "FirstOpenDelay": "7"})", ""},
         S::Success,
         R::None,
         3,
         45.0f,
         7},
        {"some values", {200, R"({"TimeDelay": 45})", ""}, S::Success, R::None, 2, 45.0f, 5},
        {"4.5 stops the rest",
         {200, R"({"LevelDelay": 4, "TimeDelay": "4.5", "FirstOpenDelay": 9})", ""},
         S::Success,
         R::None,
         4,
         30.0f,
         2},
        {"throttled", {429, "slow down", "120"}, S::Failure, R::Throttled, 2, 30.0f, 5},
        {"server error", {500, "oops", ""}, S::Failure, R::Error, 2, 30.0f, 5},
        {"not JSON", {200, "<html>maintenance</html>", ""}, S::Failure, R::Error, 2, 30.0f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server and scene for each case; the rig inside the scene resets DataParam, so no
        // case sees the values of the one before.
        LocalHttpServer server;
        Serve(server, c.answer);
        RemoteScene scene(server.Url("/values"));
        ASSERT_TRUE(scene.SetUp());
        const ConfigInfo info = scene.services.remote().Info();
        EXPECT_EQ(info.lastFetchStatus, c.status);
        EXPECT_EQ(info.lastFetchFailureReason, c.reason);
        if (c.reason == R::Throttled) {
            // Retry-After is in seconds, so "120" becomes 120000 ms from now; the ten seconds of
            // tolerance cover the time the test itself takes.
            EXPECT_NEAR(static_cast<double>(info.throttledEndTime), static_cast<double>(NowMs() + 120000),
                        10000.0);
        }
        EXPECT_EQ(DataParam::delayshowAds, c.levelDelay);
        EXPECT_FLOAT_EQ(DataParam::timedelayShowAds, c.timeDelay);
        EXPECT_EQ(DataParam::levelpassshowad, c.firstOpen);
    }
}

TEST(MyAnalyticRemote, WithNoServerAtAllTheDefaultsAreStored) {
    const int port = testing::UnusedPort();
    for (const std::string& source : {"http://127.0.0.1:" + std::to_string(port) + "/values",
                                      std::string("file:///nonexistent/kast/values.json")}) {
        SCOPED_TRACE(source);
        RemoteScene scene(source);
        ASSERT_TRUE(scene.SetUp());
        EXPECT_EQ(scene.services.remote().Info().lastFetchStatus, LastFetchStatus::Failure);
        // The first two defaults equal the rig's start values; the third is the one that proves
        // the defaults were stored after the failure.
        EXPECT_EQ(DataParam::delayshowAds, 2);
        EXPECT_FLOAT_EQ(DataParam::timedelayShowAds, 30.0f);
        EXPECT_EQ(DataParam::levelpassshowad, 5); // the registered default, not the start value
    }
}

TEST(MyAnalyticRemote, TheShippedFileServesTheShippedValues) {
    RemoteScene scene(testing::ShippedRemoteValues().source);
    ASSERT_TRUE(scene.SetUp());
    EXPECT_TRUE(scene.analytic->initialized);
    // The shipped values match the registered defaults, so it is this status, not the numbers
    // below, that shows the file was read.
    EXPECT_EQ(scene.services.remote().Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(DataParam::delayshowAds, 2);
    EXPECT_FLOAT_EQ(DataParam::timedelayShowAds, 30.0f);
    EXPECT_EQ(DataParam::levelpassshowad, 5);
}

TEST(MyAnalyticRemote, AThrottledSourceIsLeftAloneUntilItsTimeAndFreshValuesAreNotFetchedAgain) {
    std::atomic<int> requests{0};
    {
        LocalHttpServer server;
        // Here Retry-After carries an HTTP date, the other form the header may take besides a
        // number of seconds.
        Serve(server, {429, "", "Wed, 21 Oct 2099 07:28:00 GMT"}, &requests);
        RemoteScene scene(server.Url("/values"));
        ASSERT_TRUE(scene.SetUp());
        // A retry time years away is held to a day.
        EXPECT_NEAR(static_cast<double>(scene.services.remote().Info().throttledEndTime),
                    static_cast<double>(NowMs() + 24 * 3600 * 1000), 60000.0);
        // This fetch must finish without reaching the server: its future becomes ready, the reason
        // stays Throttled and the count stays at 1.
        ASSERT_TRUE(scene.Finish(scene.analytic->FetchDataAsync()));
        EXPECT_EQ(scene.services.remote().Info().lastFetchFailureReason, FetchFailureReason::Throttled);
        EXPECT_EQ(requests, 1);
    }
    // The first server is gone by now, so the counter can be used again for the second one.
    requests = 0;
    LocalHttpServer server;
    Serve(server, {200, R"({"LevelDelay": 6})", ""}, &requests);
    RemoteScene scene(server.Url("/values"));
    ASSERT_TRUE(scene.SetUp());
    ASSERT_TRUE(scene.Finish(scene.analytic->FetchDataAsync()));
    EXPECT_EQ(requests, 1); // the values of the first fetch are fresh enough
    EXPECT_EQ(scene.services.remote().Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(DataParam::delayshowAds, 6);
}

TEST(MyAnalyticRemote, AFetchThatEndsWhileAnotherIsOnItsWayReadsPending) {
    // Declared before the server, because its handler waits on the shared future and must not
    // outlive it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> requests{0};
    LocalHttpServer server;
    server.server().Get("/values", [&](const httplib::Request&, httplib::Response& res) {
        // The increment is atomic and returns the new count, so exactly one request sees 3 even if
        // two arrive together.
        if (++requests == 3) {
            // The limit of five seconds lets the handler end even if a failed assertion leaves the
            // test before set_value.
            released.wait_for(std::chrono::seconds(5)); // the third fetch hangs until the test lets go
        }
        res.set_content(R"({"LevelDelay": 3})", "application/json");
    });
    server.Start();
    kast::testing::LogCapture logs;
    {
        // With an expiry of 0 nothing counts as fresh, so the set-up fetch is request 1 and the
        // two calls below bring the count to 3.
        RemoteScene scene(server.Url("/values"), 0.0);
        ASSERT_TRUE(scene.SetUp());
        std::shared_future<void> first = scene.analytic->FetchDataAsync();
        std::shared_future<void> second = scene.analytic->FetchDataAsync();
        ASSERT_TRUE(WaitFor(scene.h.driver(), [&] { return requests == 3; }));
        ASSERT_TRUE(scene.Finish(first));
        EXPECT_TRUE(logs.Has(log::Level::Info, {"Latest Fetch call still pending."}));
        EXPECT_EQ(DataParam::delayshowAds, 3); // the values active so far are still stored
        // Released after the checks on the first fetch, so that the second is still under way
        // while they run.
        release.set_value();
        ASSERT_TRUE(scene.Finish(second));
    }
    // The 3 comes from the server, the 30 and 5 from the registered defaults. The text is checked
    // in the log because the scene's rig has reset DataParam by now.
    EXPECT_TRUE(logs.Has(log::Level::Info, {"Delay show ad:3: time delay show ad30: level pass show ad5"}));
}

TEST(MyAnalyticRemote, UnavailableDependenciesRegisterNoDefaultsAndFetchNothing) {
    kast::testing::TempFolder folder;
    // A folder stands where the sink file should be, so the analytics cannot write there and the
    // dependencies count as unavailable.
    std::filesystem::create_directories(folder.File("sink-is-a-folder"));
    ServicesRig services(QuickAds(), folder.File("sink-is-a-folder"));
    GameHarness h;
    SceneObject* o = h.Build(R"({"name": "MyAnalytic", "components": [{"type": "MyAnalytic"}]})");
    // No fetch is started, so there is no future to wait for; the scene simply runs for half a
    // second.
    h.Run(0.5f);
    EXPECT_FALSE(o->GetComponent<MyAnalytic>()->initialized);
    EXPECT_FALSE(o->GetComponent<MyAnalytic>()->setUpFetch().valid());
    // With the defaults registered and stored this would be 5.
    EXPECT_EQ(DataParam::levelpassshowad, 2); // the start value
}

TEST(MyAnalyticRemote, WholeNumbersAreReadStrictly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // One leading sign is accepted; a leading space, trailing characters, a fraction and an empty
    // text are not. 99999999999 is all digits but does not fit a 32-bit int.
    for (const Case& c : {Case{"45", true, 45}, Case{"-3", true, -3}, Case{"+7", true, 7}, Case{"0", true, 0},
                          Case{"4.5", false, 0}, Case{"", false, 0}, Case{" 4", false, 0},
                          Case{"12a", false, 0}, Case{"99999999999", false, 0}, Case{"true", false, 0}}) {
        int value = 0;
        EXPECT_EQ(MyAnalytic::ParseWhole(c.text, value), c.ok) << c.text;
        // Refused texts expect 0, the value set before the call, so a partial result such as the
        // 12 of "12a" must not leak out.
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace
} // namespace kast
