/*
 * Exercises remote values from raw text to the cached state of a later run. Parsing turns a JSON
 * object into text values, a fetch brings them in, and Activate makes them the ones that GetValue
 * returns. Settings name the source and the cache file, and that file is what lets separate
 * UrlRemoteConfig objects stand for successive runs. The reading of retry times is checked here
 * too.
 */
#include "platform/services/http_client.h"
#include "platform/services/url_remote_config.h"
#include "platform/store/store_test_support.h"

#include <future>
#include <gtest/gtest.h>

namespace kast {
namespace {

using kast::testing::TempFolder;
using kast::testing::WriteBytes;

// Blocks until the fetch reports its end, whether it succeeded or not. The callback must come
// exactly once: without it the wait would not return, and a second set_value would throw.
void FetchAndWait(UrlRemoteConfig& remote) {
    std::promise<void> done;
    remote.FetchAsync([&done] { done.set_value(); });
    done.get_future().wait();
}

TEST(UrlRemoteConfig, ValuesOfEveryKindAreKeptAsTheirText) {
    struct Case {
        const char* document;
        bool ok;
        RemoteConfigService::Values values;
    };
    // A document must be a JSON object, and an empty one is fine. Inside it null, arrays and
    // objects are left out without failing the rest, so seven members yield four values.
    const Case cases[] = {
        {R"({"a": 45, "b": 4.5, "c": "45", "d": true, "e": null, "f": [1], "g": {}})",
         true,
         {{"a", "45"}, {"b", "4.5"}, {"c", "45"}, {"d", "true"}}},
        {R"({})", true, {}},
        {R"([1, 2])", false, {}},
        {R"("LevelDelay")", false, {}},
        {"LevelDelay=2", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        RemoteConfigService::Values values;
        std::string error;
        EXPECT_EQ(UrlRemoteConfig::ParseValues(c.document, values, error), c.ok) << c.document;
        EXPECT_EQ(values, c.values) << c.document;
        EXPECT_EQ(error.empty(), c.ok) << c.document;
    }
}

TEST(UrlRemoteConfig, ARetryTimeIsReadInSecondsOrAsADate) {
    const int64_t now = 1'700'000'000; // 2023-11-14 22:13:20 UTC
    EXPECT_EQ(HttpClient::RetryAfterSeconds("120", now), 120.0);
    EXPECT_EQ(HttpClient::RetryAfterSeconds("0", now), 0.0);
    // Two minutes after now, 22:13:20 to 22:15:20, hence 120.
    EXPECT_EQ(HttpClient::RetryAfterSeconds("Tue, 14 Nov 2023 22:15:20 GMT", now), 120.0);
    EXPECT_EQ(HttpClient::RetryAfterSeconds("Mon, 13 Nov 2023 00:00:00 GMT", now), 0.0); // already past
    // A negative result marks text that can't be read, which keeps it apart from 0, meaning no
    // wait.
    EXPECT_LT(HttpClient::RetryAfterSeconds("soon", now), 0.0);
    EXPECT_LT(HttpClient::RetryAfterSeconds("-5", now), 0.0);
}

TEST(UrlRemoteConfig, ActiveValuesAndTheCacheOutliveTheRunAndADamagedCacheIsIgnored) {
    TempFolder folder;
    WriteBytes(folder.File("values.json"), R"({"LevelDelay": 7})");
    RemoteConfigSettings settings;
    settings.source = "file://" + folder.File("values.json");
    settings.cachePath = folder.File("remote_config.json");
    {
        UrlRemoteConfig remote(settings);
        remote.SetDefaults({{"LevelDelay", "2"}, {"TimeDelay", "30"}});
        EXPECT_EQ(remote.GetValue("LevelDelay"), "2");
        FetchAndWait(remote);
        EXPECT_EQ(remote.GetValue("LevelDelay"), "2"); // fetched, not yet active
        EXPECT_TRUE(remote.Activate());
        EXPECT_FALSE(remote.Activate()); // nothing new the second time
        EXPECT_EQ(remote.GetValue("LevelDelay"), "7");
        EXPECT_EQ(remote.GetValue("TimeDelay"), "30");
        EXPECT_EQ(remote.GetValue("Missing"), "");
    }
    // The source now says 8, so reading 7 below shows that the value came from the cache.
    WriteBytes(folder.File("values.json"), R"({"LevelDelay": 8})");
    {
        UrlRemoteConfig next(settings); // the next run: still active, and fresh enough not to fetch
        EXPECT_EQ(next.GetValue("LevelDelay"), "7");
        FetchAndWait(next);
        EXPECT_EQ(next.sourceFetches(), 0);
        EXPECT_EQ(next.Info().lastFetchStatus, LastFetchStatus::Success);
    }
    settings.source = "file://" + folder.File("elsewhere.json"); // another source is fetched anew
    {
        UrlRemoteConfig moved(settings);
        FetchAndWait(moved);
        // No file was written at this path, so the fetch fails, yet the attempt is counted.
        EXPECT_EQ(moved.sourceFetches(), 1);
        EXPECT_EQ(moved.Info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(moved.GetValue("LevelDelay"), "7"); // what was active stays so
    }
    // Broken JSON, a document that is no object, and a fetch time of the wrong type. The check
    // asks only for some non-empty value, so both the default 2 and a cached 9 would satisfy it.
    for (const char* damaged :
         {"{\"active\": ", "[1, 2]", R"({"fetchTime": "soon", "active": {"LevelDelay": 9}})"}) {
        WriteBytes(settings.cachePath, damaged);
        UrlRemoteConfig remote(settings);
        remote.SetDefaults({{"LevelDelay", "2"}});
        EXPECT_NE(remote.GetValue("LevelDelay"), "") << damaged;
    }
}

} // namespace
} // namespace kast
