#pragma once

#include <functional>
#include <string>

namespace kast {

// The calls the play and menu scenes make into services that live outside them: advertising,
// analytics, the save hub, the object pools and the menu's start-up requests. A hook is empty
// while its service is absent, and the caller then skips the call, as every caller of a
// cross-scene service must. The service fills its hooks when it becomes the live instance and
// empties them when it goes away; tests fill them with fakes.
struct ServiceHooks {
    // Ads. A callback gets true when the reward was earned (rewarded video) or when the game may
    // go on (interstitial); it may be called with false afterwards, or not at all.
    using AdCallback = std::function<void(bool)>;
    static inline std::function<void()> ShowBanner;
    static inline std::function<void()> HideBanner;
    static inline std::function<void()> InitBanner;
    static inline std::function<void(AdCallback)> ShowInterstitial; // the callback may be empty
    static inline std::function<void(AdCallback)> ShowRewardedVideo;

    // Analytics; `level` is the level number (index + 1).
    static inline std::function<void(int level)> EventLevelStart;
    static inline std::function<void(int level)> EventLevelCompleted;
    static inline std::function<void(int level)> EventLevelFailed;
    static inline std::function<void(const std::string& name)> EventReward;
    static inline std::function<void(const std::string& name)> EventUnlockHero;

    // Save hub.
    static inline std::function<bool()> CheckWarningAchievement;
    static inline std::function<void(int index, int add)> DoAchievment;

    // Object pools: every pooled object goes back before the play scene is left.
    static inline std::function<void()> ClearAllPool;

    // Menu: ask the next menu start to open its achievement or castle panel; show the menu's
    // loading overlay.
    static inline std::function<void()> RequestOpenAchievement;
    static inline std::function<void()> RequestOpenCastle;
    static inline std::function<void()> ShowMenuLoadingPanel;

    // Empties every hook: no service present.
    static void Clear();
};

} // namespace kast
