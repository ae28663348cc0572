#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/services/ads_sdk.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kast {

// The one place the game talks to the ads SDK. The first manager created becomes the instance and
// survives every scene change; it keeps one banner, one interstitial and one rewarded video
// loaded, and the rest of the game asks it to show them. A later copy (a scene loaded again)
// stays idle, and so does one created while no ads SDK is installed.
//
// The SDK reports on its own thread; every report is brought to the main thread before it touches
// a callback, a preference or another handle.
class AdsManager : public Component {
public:
    // Rewarded video: true when the reward was earned, false when not (no video, or it closed;
    // a video watched to the end gives true, then false when it closes). Interstitial: true when
    // the game may go on.
    using AdCallback = std::function<void(bool)>;

    static constexpr float kLateAdsDelay = 4.0f;         // seconds before the banner and the rewarded video
    static constexpr const char* AD_CLOSED = "AdClosed"; // written when an interstitial opens
    static constexpr const char* SPLASH_INTER_CLOSE = "SplashInterClose"; // written when it closes

    static inline AdsManager* Instance = nullptr;
    // The test devices every request names (the ad network's settings file gives them).
    static inline std::vector<std::string> TEST_DEVICES = {"kast-desktop", "kast-qa-phone", "kast-qa-tablet"};

    AdCallback acInterClosed;
    AdCallback acRewarded; // kept after use
    std::unique_ptr<FullScreenAd> interstitial;
    std::unique_ptr<FullScreenAd> rewardedAd; // replaced after each use
    std::unique_ptr<BannerView> banner;       // absent until first created

    void ShowBanner();
    void ShowBannerWithPos();
    void HideBanner();
    // A fresh banner, requested and hidden at once.
    void InitBanner();
    bool IsIntersLoaded() const;
    // Shows the interstitial, or asks for one when none is loaded (and lets `ac` go on at once).
    void ShowInterstitial(AdCallback ac);
    bool IsRewardLoaded() const;
    // Shows the rewarded video, or asks for one and answers `ac` with false at once.
    void ShowRewardedVideo(AdCallback ac);

    void InitAds();
    void InitInterstitial();
    void InitRewarded();
    AdRequest CreateRequest() const;

    // This copy does nothing: another is the instance, or there is no ads SDK.
    bool idle() const { return Instance != this; }

    void Awake() override;
    void OnDestroy() override;

private:
    Routine DelayLateAds();
    // An SDK event that runs `handler` on the main thread while this manager lives.
    std::function<void()> OnMain(void (AdsManager::*handler)());
    std::function<void(const std::string&)> OnMain(void (AdsManager::*handler)(const std::string&));
    void OnInterOpening();
    void OnInterClosed();
    void OnInterFailedToLoad(const std::string& reason);
    void OnInterFailedToShow(const std::string& reason);
    void OnRewardEarned();
    void OnRewardClosed();
    void OnRewardFailedToShow(const std::string& reason);
    // Shows `ad` when it is loaded, keeping `ac` in `pending` for its events; otherwise asks for
    // it again and answers `ac` at once with `answerWhenNone`.
    void ShowOrRequest(FullScreenAd* ad, AdCallback& pending, AdCallback ac, bool answerWhenNone);
    void FillHooks();
    static void ClearHooks();
    // Calls a game callback; the copy outlives a callback that replaces the one it was held in.
    static void Answer(AdCallback ac, bool value);
};

} // namespace kast
