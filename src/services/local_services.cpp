/*
 * Turns the command line's service options into an installed ad network, analytics and remote
 * configuration. Install checks the options first and changes shared state only afterwards, so a
 * refused option leaves the ad ids and Services as they were. It has to run before AdsManager and
 * MyAnalytic wake, because both look for their service in Awake.
 */
#include "services/local_services.h"

#include "game/utils.h"
#include "platform/content/content.h"
#include "platform/services/http_client.h"
#include "platform/services/local_ad_network.h"
#include "platform/services/local_analytics.h"
#include "platform/services/services.h"
#include "platform/services/url_remote_config.h"
#include "platform/store/data_folder.h"
#include "services/ads_manager.h"

namespace kast {

LocalServices::~LocalServices() {
    // Clears Services as a whole, even when Install failed or was not called on this object.
    Services::Clear();
}

bool LocalServices::Install(const ServiceOptions& options, std::string& error) {
    AdNetworkSettings ads = AdNetworkSettings::Load();
    for (const std::string& setting : options.adSettings) {
        // Overrides go into a local copy of the settings, so an earlier one that was accepted has
        // no effect if a later one fails.
        if (!ads.Override(setting, error)) {
            error = "--ads " + error;
            return false;
        }
    }
    if (!options.analyticsEndpoint.empty() && !HttpClient::IsWebUrl(options.analyticsEndpoint)) {
        error = "--analytics-endpoint: '" + options.analyticsEndpoint + "' is not an http or https URL";
        return false;
    }
    RemoteConfigSettings remote;
    remote.source = options.remoteConfigSource.empty() ? "file://" + Content::Root() + "/" + kRemoteDefaults
                                                       : options.remoteConfigSource;
    if (remote.source.rfind("file://", 0) != 0 && !HttpClient::IsWebUrl(remote.source)) {
        error = "--remote-config: '" + remote.source + "' is not a file, http or https URL";
        return false;
    }

    // The game asks for the ads it is registered for.
    Utils::APP_ID = ads.appId;
    Utils::BANNER_ID = ads.bannerId;
    Utils::INTERS_ID = ads.interstitialId;
    Utils::VIDEO_ID = ads.rewardedId;
    AdsManager::TEST_DEVICES = ads.testDevices;

    AnalyticsSettings analytics;
    analytics.upload.endpoint = options.analyticsEndpoint;
    if (options.keepFiles) {
        analytics.sinkPath = DataFilePath(LocalAnalytics::kSinkFile);
        remote.cachePath = DataFilePath(kRemoteCacheFile);
    }
    // The settings are moved away here, so the ids and test devices above have to be copied out
    // first.
    Services::UseAds(std::make_shared<LocalAdNetwork>(std::move(ads)));
    Services::UseAnalytics(std::make_shared<LocalAnalytics>(std::move(analytics)));
    Services::UseRemoteConfig(std::make_shared<UrlRemoteConfig>(std::move(remote)));
    return true;
}

} // namespace kast
