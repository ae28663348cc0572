/*
 * Sets the hooks to empty one by one, so callers that test a hook first skip the call; a hook
 * added later needs its own line in Clear.
 */
#include "game/service_hooks.h"

namespace kast {

void ServiceHooks::Clear() {
    ShowBanner = nullptr;
    HideBanner = nullptr;
    InitBanner = nullptr;
    ShowInterstitial = nullptr;
    ShowRewardedVideo = nullptr;
    EventLevelStart = nullptr;
    EventLevelCompleted = nullptr;
    EventLevelFailed = nullptr;
    EventReward = nullptr;
    EventUnlockHero = nullptr;
    CheckWarningAchievement = nullptr;
    DoAchievment = nullptr;
    ClearAllPool = nullptr;
    RequestOpenAchievement = nullptr;
    RequestOpenCastle = nullptr;
    ShowMenuLoadingPanel = nullptr;
}

} // namespace kast
