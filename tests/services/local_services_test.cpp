/*
 * Checks the path that ad and service settings take, from the shipped JSON file and key=value
 * overrides through the command line to LocalServices, which fills the global Services slots. The
 * content root, the data folder, Utils::APP_ID and AdsManager::TEST_DEVICES are shared by the
 * whole process. Tests that need shipped content therefore set the root first, and the test with a
 * successful install puts the ids and the data folder back at its end.
 */
#include "game/utils.h"
#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/services/ad_network_settings.h"
#include "platform/services/local_analytics.h"
#include "platform/services/services.h"
#include "platform/store/data_folder.h"
#include "platform/store/store_test_support.h"
#include "services/ads_manager.h"
#include "services/local_services.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

TEST(AdNetworkSettings, TheShippedFileGivesTheGamesIdsAndThreeTestDevices) {
    Content::SetRoot(KAST_CONTENT_DIR);
    AdNetworkSettings s = AdNetworkSettings::Load();
    EXPECT_EQ(s.appId, "kast-local-app");
    EXPECT_EQ(s.rewardedId, "kast-local-rewarded");
    EXPECT_EQ(s.testDevices.size(), 3u);
    // Creatives, latency and fill rate are held to bounds rather than exact values, so the shipped
    // file can be tuned within them without a change here.
    EXPECT_GE(s.creatives.size(), 2u);
    EXPECT_GT(s.latencyMs, 0);
    EXPECT_GT(s.fillRate, 0.5f);
}

TEST(AdNetworkSettings, ABrokenFileOrAWrongValueKeepsTheDefaults) {
    kast::testing::TempFolder folder;
    kast::testing::WriteBytes(folder.File("broken.json"), "{ not json");
    // Each key is judged on its own: text for a number and a fill rate of 7 fall back to the
    // defaults, while the valid appId beside them is still taken.
    kast::testing::WriteBytes(folder.File("wrong.json"),
                              R"({"latencyMs": "slow", "fillRate": 7, "appId": "mine"})");
    EXPECT_EQ(AdNetworkSettings::Load(folder.File("broken.json")).latencyMs, AdNetworkSettings{}.latencyMs);
    AdNetworkSettings wrong = AdNetworkSettings::Load(folder.File("wrong.json"));
    EXPECT_EQ(wrong.latencyMs, AdNetworkSettings{}.latencyMs);
    EXPECT_FLOAT_EQ(wrong.fillRate, AdNetworkSettings{}.fillRate);
    EXPECT_EQ(wrong.appId, "mine");
}

TEST(AdNetworkSettings, AnOverrideSetsOneKeyOrSaysWhyNot) {
    struct Case {
        const char* text;
        bool ok;
    };
    // One object goes through all the cases in order, and the checks after the loop read what is
    // left. For example, fillRate=0.25 is taken and the later fillRate=1.5 refused, so 0.25 must
    // remain.
    AdNetworkSettings s;
    // The pair 0.1 and 0.09 pins the lowest accepted rewardSeconds. The refused cases also cover
    // an unknown key, a missing equals sign and creatives, which an override cannot set.
    for (const Case& c :
         {Case{"latencyMs=0", true}, Case{"fillRate=0.25", true}, Case{"failureRate=1", true},
          Case{"rewardSeconds=0.1", true}, Case{"rewardSeconds=0.09", false}, Case{"rewardSeconds=3", true},
          Case{"appId=other-app", true}, Case{"testDevices=a,b,c", true}, Case{"fillRate=1.5", false},
          Case{"latencyMs=fast", false}, Case{"latencyMs=-1", false}, Case{"speed=3", false},
          Case{"latencyMs", false}, Case{"creatives=[]", false}}) {
        // A fresh string for each case, so the check below sees this call's message alone: empty
        // on success, filled on refusal.
        std::string error;
        EXPECT_EQ(s.Override(c.text, error), c.ok) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text << ": " << error;
    }
    EXPECT_EQ(s.latencyMs, 0);
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(s.rewardSeconds, 3.0f);
    EXPECT_EQ(s.appId, "other-app");
    EXPECT_EQ(s.testDevices, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(LocalServices, TheCommandLineReachesTheServices) {
    std::vector<std::string> args = {"kast",
                                     "--ads",
                                     "latencyMs=0",
                                     "--ads",
                                     "appId=kast-local-app",
                                     "--analytics-endpoint",
                                     "http://127.0.0.1:9/events",
                                     "--remote-config",
                                     "file:///tmp/values.json"};
    // These pointers lead into the strings of args, so args must stay unchanged until Parse has
    // returned.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    AppOptions options;
    std::string error;
    ASSERT_TRUE(AppOptions::Parse(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    // A repeated --ads adds to the list in the order given, which matters because overrides are
    // applied one key at a time.
    EXPECT_EQ(options.ads, (std::vector<std::string>{"latencyMs=0", "appId=kast-local-app"}));
    EXPECT_EQ(options.analyticsEndpoint, "http://127.0.0.1:9/events");
    EXPECT_EQ(options.remoteConfig, "file:///tmp/values.json");
}

TEST(LocalServices, AWrongSettingInstallsNothing) {
    Content::SetRoot(KAST_CONTENT_DIR);
    struct Case {
        ServiceOptions options;
        const char* says;
    };
    // The braces fill ServiceOptions by position: ad overrides, analytics endpoint, remote config
    // source, then a flag. Each case has a single wrong setting, so the error can be tied to the
    // option it must mention.
    const Case cases[] = {
        {{{"fillRate=2"}, "", "", false}, "fillRate"},
        {{{}, "ftp://collector/events", "", false}, "--analytics-endpoint"},
        {{{}, "", "gopher://values", false}, "--remote-config"},
    };
    for (const Case& c : cases) {
        LocalServices services;
        std::string error;
        EXPECT_FALSE(services.Install(c.options, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // In the last two cases the ad settings are fine, yet no ad network may be left installed:
        // one wrong option holds back the rest.
        EXPECT_EQ(Services::Ads(), nullptr);
    }
}

TEST(LocalServices, InstallingGivesTheGameItsAdIdsAndTheServicesWhileItLives) {
    Content::SetRoot(KAST_CONTENT_DIR);
    kast::testing::TempFolder folder;
    ASSERT_TRUE(SetDataFolder(folder.Path().string()));
    // Install overwrites this global, so the value is kept here to be restored at the end.
    const std::string appId = Utils::APP_ID;
    {
        // The inner scope ends the life of LocalServices before the check that the ad slot is
        // empty again.
        LocalServices services;
        std::string error;
        ASSERT_TRUE(
            services.Install({{"appId=studio-app", "testDevices=one,two,three"}, "", "", true}, error))
            << error;
        EXPECT_NE(Services::Ads(), nullptr);
        EXPECT_NE(Services::Analytics(), nullptr);
        EXPECT_NE(Services::RemoteConfig(), nullptr);
        EXPECT_EQ(Utils::APP_ID, "studio-app");
        EXPECT_EQ(AdsManager::TEST_DEVICES, (std::vector<std::string>{"one", "two", "three"}));
        Services::Analytics()->LogEvent("event_show_inter");
        // The file is looked for right after LogEvent returns, so the sink has to be created
        // within that call.
        EXPECT_TRUE(std::filesystem::exists(folder.File(LocalAnalytics::kSinkFile)));
    }
    EXPECT_EQ(Services::Ads(), nullptr);
    Utils::APP_ID = appId;
    // The device list is read again from the shipped file, not from a saved copy, so this relies
    // on the content root set at the top.
    AdsManager::TEST_DEVICES = AdNetworkSettings::Load().testDevices;
    ResetDataFolder();
}

} // namespace
} // namespace kast
