/*
 * Checks both halves of LocalAnalytics: events are appended to a sink file as JSON lines, and
 * those lines are posted in batches to an HTTP endpoint. A line stays pending until the server
 * accepts it, so the delivery tests log events, wait until PendingLines is empty and compare the
 * result with what a Collector took in. Opening a second LocalAnalytics on the same sink plays the
 * part of the next run, which takes over what the first one left. Request handlers run on the
 * server's threads, so they share the Collector through its mutex.
 */
#include "platform/services/local_analytics.h"
#include "platform/store/clocks.h"
#include "platform/store/fake_clock.h"
#include "platform/store/store_test_support.h"
#include "support/local_http_server.h"

#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kast {
namespace {

using kast::testing::LocalHttpServer;
using kast::testing::ReadBytes;
using kast::testing::TempFolder;
using kast::testing::WriteBytes;
using json = nlohmann::json;

// Polls `done` every 2 ms on the calling thread and returns false once the time is up, so a
// delivery that never happens fails the test without hanging it. The condition is checked at least
// once.
bool Eventually(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A line that is not valid JSON makes parse throw, so this also requires the lines to be whole.
// One without an "event" gives an empty name.
std::vector<std::string> Names(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const std::string& l : lines) {
        names.push_back(json::parse(l).value("event", ""));
    }
    return names;
}

// Small batches, no delay before sending and retries at most 0.05 s apart, so a few events already
// make several requests and a refusal is soon repeated.
AnalyticsSettings Sending(const std::string& sink, const std::string& endpoint) {
    AnalyticsSettings s;
    s.sinkPath = sink;
    s.upload.endpoint = endpoint;
    s.upload.batchSize = 3;
    s.upload.flushDelaySeconds = 0.0;
    s.upload.retryBaseSeconds = 0.01;
    s.upload.retryMaxSeconds = 0.05;
    s.upload.timeoutSeconds = 5.0;
    return s;
}

// What a collector received, by event name.
struct Collector {
    std::mutex mutex;
    // A multiset keeps duplicates, so an event delivered twice is seen as two.
    std::multiset<std::string> received;
    // Counted by the handlers and not by Take, so that refused requests are included.
    int requests = 0;
    void Take(const std::string& body) {
        std::lock_guard lock(mutex);
        std::istringstream lines(body);
        for (std::string line; std::getline(lines, line);) {
            received.insert(json::parse(line).value("event", ""));
        }
    }
};

TEST(LocalAnalytics, EveryEventIsOneLineWithItsTimeItsSessionAndItsNumber) {
    TempFolder folder;
    // Set before anything is logged, so the time in the lines is known down to its 250
    // milliseconds.
    Clocks::Use(std::make_unique<FakeClock>(DateTime(2026, 3, 14, 9, 30, 5, 250, DateTime::Kind::Utc)));
    const std::string sink = folder.File("analytics.jsonl");
    std::string firstSession;
    {
        LocalAnalytics analytics({sink, {}});
        analytics.LogEvent("event_level_start_1");
        analytics.LogEvent("event_level_failed_1");
        firstSession = analytics.sessionId();
    }
    LocalAnalytics next({sink, {}}); // the next run adds to the same sink
    next.LogEvent("event_level_start_1");
    Clocks::Use(nullptr);

    // The second object also returns the two lines the first one wrote, ahead of its own.
    std::vector<std::string> lines = next.PendingLines();
    ASSERT_EQ(lines.size(), 3u);
    json first = json::parse(lines[0]);
    EXPECT_EQ(first["event"], "event_level_start_1");
    EXPECT_EQ(first["time"], "2026-03-14T09:30:05.250Z");
    EXPECT_EQ(first["session"], firstSession);
    EXPECT_EQ(first["seq"], 0);
    EXPECT_EQ(json::parse(lines[1])["seq"], 1);
    EXPECT_EQ(firstSession.size(), 32u);
    EXPECT_NE(json::parse(lines[2])["session"], firstSession);
    // Numbering starts again at 0 in each session, so only session and number together tell two
    // events apart.
    EXPECT_EQ(json::parse(lines[2])["seq"], 0);
    // The closing newline matters because the next append would otherwise continue this line.
    EXPECT_EQ(ReadBytes(sink).back(), '\n');
}

TEST(LocalAnalytics, ALineCutShortByAKillIsClosedOffAndSkipped) {
    TempFolder folder;
    const std::string sink = folder.File("analytics.jsonl");
    // The second line has neither a closing quote nor a newline. If "after" were appended straight
    // to it, both would form one unreadable line and the new event would be lost too.
    WriteBytes(sink, "{\"event\":\"kept\",\"seq\":0}\n{\"event\":\"cut sh");
    LocalAnalytics analytics({sink, {}});
    analytics.LogEvent("after");
    EXPECT_EQ(Names(analytics.PendingLines()), (std::vector<std::string>{"kept", "after"}));
}

TEST(LocalAnalytics, TheDependencyCheckFailsWhenTheSinkCannotBeOpened) {
    TempFolder folder;
    // A folder stands at this path, so it cannot be opened as a file to write to.
    std::filesystem::create_directories(folder.File("a-folder"));
    for (const auto& [path, expected] :
         {std::pair{folder.File("analytics.jsonl"), DependencyStatus::Available},
          std::pair{folder.File("a-folder"), DependencyStatus::UnavailableOther},
          std::pair{folder.File("no/such/folder/a.jsonl"), DependencyStatus::UnavailableOther}}) {
        LocalAnalytics analytics({path, {}});
        // The promise turns the callback into something to wait for: get() blocks until the status
        // arrives, which also keeps `answer` alive until then.
        std::promise<DependencyStatus> answer;
        analytics.CheckAndFixDependenciesAsync([&answer](DependencyStatus s) { answer.set_value(s); });
        EXPECT_EQ(answer.get_future().get(), expected) << path;
    }
}

TEST(AnalyticsDelivery, ABatchTheServerRefusesIsSentAgainLater) {
    TempFolder folder;
    Collector collector;
    LocalHttpServer server;
    server.server().Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        int n = 0;
        {
            // The number is taken under the lock, which is released before Take locks the same
            // mutex again.
            std::lock_guard lock(collector.mutex);
            n = ++collector.requests;
        }
        if (n <= 2) {
            res.status = 503; // refused: nothing taken
            return;
        }
        collector.Take(req.body);
        res.status = 200;
    });
    server.Start();
    LocalAnalytics analytics(Sending(folder.File("analytics.jsonl"), server.Url("/events")));
    for (int i = 0; i < 7; ++i) {
        analytics.LogEvent("e" + std::to_string(i));
    }
    ASSERT_TRUE(Eventually([&] { return analytics.PendingLines().empty(); }));
    EXPECT_EQ(analytics.uploads().batchesRefused, 2);
    // Only accepted lines count as sent: the refused batches went over the wire as well, yet the
    // total stays at 7.
    EXPECT_EQ(analytics.uploads().linesSent, 7);
    std::lock_guard lock(collector.mutex);
    EXPECT_EQ(collector.received, (std::multiset<std::string>{"e0", "e1", "e2", "e3", "e4", "e5", "e6"}));
    // Once nothing is pending, the file beside the sink must be gone as well.
    EXPECT_FALSE(std::filesystem::exists(folder.File("analytics.jsonl.outbox")));
}

TEST(AnalyticsDelivery, EventsLoggedOfflineGoOutWithTheNextRunThatReachesTheServer) {
    TempFolder folder;
    const std::string sink = folder.File("analytics.jsonl");
    // Nothing listens on this port during the first run, so its connections fail. The second run
    // finds a server on the same port.
    const int port = kast::testing::UnusedPort();
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port) + "/events";
    {
        LocalAnalytics offline(Sending(sink, endpoint));
        for (int i = 0; i < 5; ++i) {
            offline.LogEvent("e" + std::to_string(i));
        }
        // A failed connection counts as a refused batch. Waiting for two proves that a retry took
        // place before the first run ends.
        ASSERT_TRUE(Eventually([&] { return offline.uploads().batchesRefused >= 2; }));
        EXPECT_EQ(offline.PendingLines().size(), 5u);
    }
    Collector collector;
    LocalHttpServer server(port);
    ASSERT_EQ(server.port(), port);
    server.server().Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
        collector.Take(req.body);
        // A 204 is accepted just like a 200.
        res.status = 204;
    });
    server.Start();
    LocalAnalytics online(Sending(sink, endpoint));
    online.LogEvent("e5");
    ASSERT_TRUE(Eventually([&] { return online.PendingLines().empty(); }));
    std::lock_guard lock(collector.mutex);
    EXPECT_EQ(collector.received, (std::multiset<std::string>{"e0", "e1", "e2", "e3", "e4", "e5"}));
}

// The sender is killed (kill -9) while the collector holds one of its batches unanswered. The next
// run sends every event the killed one had logged: some maybe twice, none never.
TEST(AnalyticsDelivery, AKillMidBatchLosesNoEventThatWasLogged) {
    // A kill in the first request comes before anything was delivered; the later ones come after
    // some batches were accepted.
    for (int killAt : {1, 2, 4}) {
        SCOPED_TRACE("killed during request " + std::to_string(killAt));
        TempFolder folder;
        const std::string sink = folder.File("analytics-" + std::to_string(killAt) + ".jsonl");
        LocalHttpServer server; // listening before the fork, so the child's first batch can reach it
        const std::string endpoint = server.Url("/events");
        int logged[2];
        // The child reports each logged event through this pipe, since the parent cannot see its
        // memory.
        ASSERT_EQ(::pipe(logged), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(logged[0]);
            // The child leaves this block by the signal or by _exit, so it never runs the parent's
            // checks.
            LocalAnalytics analytics(Sending(sink, endpoint));
            for (int i = 0; i < 30; ++i) {
                analytics.LogEvent("e" + std::to_string(i));
                // Written once LogEvent has returned: the parent learns what counts as logged.
                if (::write(logged[1], &i, sizeof i) != sizeof i) {
                    break;
                }
                ::usleep(300);
            }
            ::sleep(20); // sending; the collector kills it long before
            ::_exit(0);
        }
        ::close(logged[1]);
        Collector collector;
        server.server().Post("/events", [&](const httplib::Request& req, httplib::Response& res) {
            int n = 0;
            {
                std::lock_guard lock(collector.mutex);
                n = ++collector.requests;
            }
            if (n == killAt) {
                ::kill(child, SIGKILL); // mid-batch: the request came, no answer ever goes back
                // This batch is not taken, so its events reach the collector only if the next run
                // sends them again.
                res.status = 503;
                return;
            }
            collector.Take(req.body);
            res.status = 200;
        });
        // Started after the fork and only in the parent, so the child does not inherit a process
        // with server threads running. Requests it makes before this wait on the listening socket.
        server.Start();
        int status = 0;
        ASSERT_TRUE(Eventually([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20.0));
        // Tells the kill from a normal exit, which would mean that the request to be interrupted
        // never came.
        ASSERT_TRUE(WIFSIGNALED(status));
        std::set<std::string> wasLogged;
        // Reads until end of file, which comes only because the child is dead and the parent has
        // closed its own write end. Writes this small go into a pipe whole, so no number is cut in
        // half.
        for (int i = 0; ::read(logged[0], &i, sizeof i) == sizeof i;) {
            wasLogged.insert("e" + std::to_string(i));
        }
        ::close(logged[0]);
        // Without this the loop at the end would pass with nothing to check.
        ASSERT_FALSE(wasLogged.empty());

        // The request count has already passed killAt, so the handler accepts whatever this run
        // sends.
        LocalAnalytics next(Sending(sink, endpoint));
        ASSERT_TRUE(Eventually([&] { return next.PendingLines().empty(); }));
        std::lock_guard lock(collector.mutex);
        for (const std::string& name : wasLogged) {
            EXPECT_GE(collector.received.count(name), 1u) << name << " was logged and never sent";
        }
    }
}

} // namespace
} // namespace kast
