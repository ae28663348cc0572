#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kast {

// The ads SDK as the game sees it: initialise with an application id, then one handle per ad
// (banner, interstitial, rewarded video) that loads, shows and reports what happened. Real
// networks and the local one behind `LocalAdNetwork` speak this.
//
// Threads: every call is made from the main thread. Events are raised on the network's own
// thread; whoever subscribes brings them to the main thread before they touch game state.

// What one load asks for: the devices that are to be served test ads.
struct AdRequest {
    std::vector<std::string> testDevices;
};

enum class AdPosition { Bottom, Top };

// What a handle reports. Subscribe before the first load; an event left empty is not raised.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& reason)> failedToLoad;
    std::function<void()> opening;                               // a full-screen ad covers the game
    std::function<void(const std::string& reason)> failedToShow; // it could not be shown
    std::function<void()> earnedReward;                          // rewarded videos only
    std::function<void()> closed;                                // the player is back in the game
};

class AdHandle {
public:
    virtual ~AdHandle() = default;
    virtual void Subscribe(AdEvents events) = 0;
    // Starts a load; one already loading or loaded is left as it is.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
};

// An interstitial or a rewarded video: once loaded it can be shown once, then it must load again.
class FullScreenAd : public AdHandle {
public:
    virtual void Show() = 0;
};

// A strip of the standard banner size at an edge of the screen, shown while loaded and not hidden.
class BannerView : public AdHandle {
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetPosition(AdPosition position) = 0;
    // Takes it off the screen for good; the handle answers nothing afterwards.
    virtual void Destroy() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // `done` is raised on the network's thread with false when the application id is unknown.
    virtual void Initialize(const std::string& appId, std::function<void(bool ok)> done) = 0;
    virtual std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<FullScreenAd> CreateRewarded(const std::string& unitId) = 0;
    virtual std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, AdPosition position) = 0;
};

} // namespace kast
