#pragma once

#include "platform/services/ad_network_settings.h"
#include "platform/services/ads_sdk.h"

#include <memory>

namespace kast {

class AdOverlay;

// An ad network that runs on this machine, so that the whole ad flow is real on a desktop: loads
// finish on the network's own thread after `latencyMs`, fail with a network error at
// `failureRate`, and otherwise bring an ad at `fillRate` ("no fill" else). Only the application
// and unit ids it was set up with are served. A shown interstitial or rewarded video is a
// full-screen card of the AdOverlay, the banner its strip at the bottom of the screen; a request
// that names this device among its test devices is served ads marked "Test Ad".
//
// Every event is raised on the network's thread, as a phone's SDK raises them on its own, even
// those the player caused by pressing a card's buttons on the main thread.
class LocalAdNetwork : public AdsSdk {
public:
    explicit LocalAdNetwork(AdNetworkSettings settings);
    // Stops the network's thread; loads still on their way never report.
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void Initialize(const std::string& appId, std::function<void(bool ok)> done) override;
    std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) override;
    std::unique_ptr<FullScreenAd> CreateRewarded(const std::string& unitId) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdPosition position) override;

    const AdNetworkSettings& settings() const;

    // What the network has done so far.
    struct Counts {
        int loads = 0;   // loads started
        int filled = 0;  // of those, loads that brought an ad
        int failed = 0;  // loads that failed (no fill, network error, unknown unit)
        int dropped = 0; // loads whose handle went before the answer came
        int shown = 0;   // full-screen ads shown
    };
    Counts counts() const;
    // The overlay drawing this network's ads in the current world, or nullptr before the first one.
    AdOverlay* overlay() const;

    struct Core;
    struct Slot;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace kast
