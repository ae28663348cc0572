/*
 * Keeps one shared pointer per service and hands out raw pointers, null while nothing is
 * installed. Replacing or clearing a service gives up the ownership held here, so a raw pointer
 * kept past that is valid only if another owner remains. Nothing here locks.
 */
#include "platform/services/services.h"

namespace kast {

namespace {
std::shared_ptr<AdsSdk> g_ads;
std::shared_ptr<AnalyticsService> g_analytics;
std::shared_ptr<RemoteConfigService> g_remoteConfig;
} // namespace

void Services::UseAds(std::shared_ptr<AdsSdk> ads) {
    g_ads = std::move(ads);
}

void Services::UseAnalytics(std::shared_ptr<AnalyticsService> analytics) {
    g_analytics = std::move(analytics);
}

void Services::UseRemoteConfig(std::shared_ptr<RemoteConfigService> remoteConfig) {
    g_remoteConfig = std::move(remoteConfig);
}

AdsSdk* Services::Ads() {
    return g_ads.get();
}

AnalyticsService* Services::Analytics() {
    return g_analytics.get();
}

RemoteConfigService* Services::RemoteConfig() {
    return g_remoteConfig.get();
}

void Services::Clear() {
    g_ads.reset();
    g_analytics.reset();
    g_remoteConfig.reset();
}

} // namespace kast
