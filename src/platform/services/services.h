#pragma once

#include "platform/services/ads_sdk.h"
#include "platform/services/analytics_service.h"
#include "platform/services/remote_config_service.h"

#include <memory>

namespace kast {

// The outside services this run talks to, installed by the app at start-up (tests install their
// own). A service that is not installed is absent: the game's service components then stay idle
// and the game plays without it. Main thread only.
class Services {
public:
    static void UseAds(std::shared_ptr<AdsSdk> ads);
    static void UseAnalytics(std::shared_ptr<AnalyticsService> analytics);
    static void UseRemoteConfig(std::shared_ptr<RemoteConfigService> remoteConfig);
    static AdsSdk* Ads();
    static AnalyticsService* Analytics();
    static RemoteConfigService* RemoteConfig();
    // Drops every service (each stops its threads as it goes).
    static void Clear();
};

} // namespace kast
