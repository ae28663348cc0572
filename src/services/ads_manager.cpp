/*
 * Runs the banner, the interstitial and the rewarded video through the SDK that Services holds.
 * Awake claims the instance, requests the interstitial at once, leaves the other two to a delayed
 * routine and fills the ServiceHooks entries that forward to the instance. Showing a full-screen
 * ad parks the game's callback in acInterClosed or acRewarded; SDK events then travel through
 * OnMain and the main thread queue to the On... handlers, which answer that callback. The SDK has
 * to be installed before Awake, since an idle manager does not look for it again.
 */
#include "services/ads_manager.h"

#include "game/service_hooks.h"
#include "game/utils.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/services.h"
#include "platform/store/preferences.h"
#include "services/my_analytic.h"

namespace kast {

void AdsManager::Awake() {
    if (Instance != nullptr) {
        return; // the first manager keeps the ads; this copy stays idle
    }
    if (Services::Ads() == nullptr) {
        log::Info("ads: no ads SDK is installed; the game plays without ads");
        return;
    }
    Instance = this;
    // The ad handles and pending callbacks belong to this component, so its object has to outlive
    // the scene that created it.
    world().DontDestroyOnLoad(gameObject());
    InitAds();
    InitInterstitial();
    StartRoutine(DelayLateAds());
    FillHooks();
}

void AdsManager::OnDestroy() {
    // An idle copy can be destroyed when its scene goes; without this check it would take the
    // hooks away from the working manager.
    if (Instance == this) {
        Instance = nullptr;
        ClearHooks();
    }
}

Routine AdsManager::DelayLateAds() {
    // Until the delay of 4 seconds has passed, rewardedAd is null and ShowRewardedVideo answers
    // false. The banner is absent too, so ShowBanner does nothing unless InitBanner was called
    // sooner.
    co_await WaitSeconds{kLateAdsDelay};
    InitBanner();
    InitRewarded();
}

void AdsManager::FillHooks() {
    // The lambdas capture nothing and look Instance up on each call, so a hook copied elsewhere
    // does not hold a pointer to a destroyed manager.
    ServiceHooks::ShowBanner = [] {
        if (Instance != nullptr) {
            Instance->ShowBanner();
        }
    };
    ServiceHooks::HideBanner = [] {
        if (Instance != nullptr) {
            Instance->HideBanner();
        }
    };
    ServiceHooks::InitBanner = [] {
        if (Instance != nullptr) {
            Instance->InitBanner();
        }
    };
    ServiceHooks::ShowInterstitial = [](ServiceHooks::AdCallback ac) {
        if (Instance != nullptr) {
            Instance->ShowInterstitial(std::move(ac));
        }
    };
    ServiceHooks::ShowRewardedVideo = [](ServiceHooks::AdCallback ac) {
        if (Instance != nullptr) {
            Instance->ShowRewardedVideo(std::move(ac));
        }
    };
}

void AdsManager::ClearHooks() {
    // Mirrors FillHooks entry by entry; a hook added there needs its line here too, or it stays
    // set after the manager is gone.
    ServiceHooks::ShowBanner = nullptr;
    ServiceHooks::HideBanner = nullptr;
    ServiceHooks::InitBanner = nullptr;
    ServiceHooks::ShowInterstitial = nullptr;
    ServiceHooks::ShowRewardedVideo = nullptr;
}

AdRequest AdsManager::CreateRequest() const {
    // The device list is read anew for each request, so a list that LocalServices::Install puts in
    // place applies from the next request on.
    return AdRequest{TEST_DEVICES};
}

std::function<void()> AdsManager::OnMain(void (AdsManager::*handler)()) {
    Ref<AdsManager> self(this);
    return [self, handler] {
        MainThreadQueue::Post([self, handler] {
            // The manager may be destroyed between the SDK's report and the moment the queue runs
            // this task. The reference is therefore resolved here, on the main thread, and the
            // event is dropped when nothing is left to receive it.
            if (AdsManager* m = self.Get()) {
                (m->*handler)();
            }
        });
    };
}

std::function<void(const std::string&)> AdsManager::OnMain(void (AdsManager::*handler)(const std::string&)) {
    Ref<AdsManager> self(this);
    return [self, handler](const std::string& reason) {
        // The reason is captured by value because the string passed by reference may be gone by
        // the time the queued task runs.
        MainThreadQueue::Post([self, handler, reason] {
            if (AdsManager* m = self.Get()) {
                (m->*handler)(reason);
            }
        });
    };
}

void AdsManager::Answer(AdCallback ac, bool value) {
    // An empty callback is allowed; the answer is then simply dropped.
    if (ac) {
        ac(value);
    }
}

void AdsManager::InitAds() {
    if (AdsSdk* sdk = Services::Ads()) {
        sdk->Initialize(Utils::APP_ID, nullptr);
    }
}

void AdsManager::InitInterstitial() {
    AdsSdk* sdk = Services::Ads();
    if (sdk == nullptr) {
        return;
    }
    interstitial = sdk->CreateInterstitial(Utils::INTERS_ID);
    AdEvents events;
    events.opening = OnMain(&AdsManager::OnInterOpening);
    events.closed = OnMain(&AdsManager::OnInterClosed);
    events.failedToLoad = OnMain(&AdsManager::OnInterFailedToLoad);
    events.failedToShow = OnMain(&AdsManager::OnInterFailedToShow);
    // Subscribing comes before loading so that the handlers are already in place for whatever the
    // first request reports.
    interstitial->Subscribe(std::move(events));
    interstitial->LoadAd(CreateRequest());
}

void AdsManager::InitBanner() {
    AdsSdk* sdk = Services::Ads();
    if (sdk == nullptr) {
        return;
    }
    // The banner it replaces is hidden by the caller and goes with its handle.
    banner = sdk->CreateBanner(Utils::BANNER_ID, AdPosition::Bottom);
    AdEvents events;
    // This event only logs and captures no manager, so it needs no OnMain; it still goes through
    // the queue like the other reports.
    events.loaded = [] { MainThreadQueue::Post([] { log::Info("ads: banner loaded"); }); };
    banner->Subscribe(std::move(events));
    banner->LoadAd(CreateRequest());
    banner->Hide();
}

void AdsManager::InitRewarded() {
    AdsSdk* sdk = Services::Ads();
    if (sdk == nullptr) {
        return;
    }
    // Assigning the new handle destroys the previous one, so raw pointers taken from rewardedAd
    // must not be kept across this call.
    rewardedAd = sdk->CreateRewarded(Utils::VIDEO_ID);
    AdEvents events;
    events.earnedReward = OnMain(&AdsManager::OnRewardEarned);
    events.loaded = [] { MainThreadQueue::Post([] { log::Info("ads: rewarded video loaded"); }); };
    events.closed = OnMain(&AdsManager::OnRewardClosed);
    events.failedToShow = OnMain(&AdsManager::OnRewardFailedToShow);
    rewardedAd->Subscribe(std::move(events));
    rewardedAd->LoadAd(CreateRequest());
}

void AdsManager::ShowBanner() {
    if (banner) {
        banner->SetPosition(AdPosition::Bottom);
        banner->Show();
    }
}

void AdsManager::ShowBannerWithPos() {
    if (banner) {
        banner->SetPosition(AdPosition::Bottom);
    }
}

void AdsManager::HideBanner() {
    if (banner) {
        banner->Hide();
    }
}

bool AdsManager::IsIntersLoaded() const {
    return interstitial && interstitial->IsLoaded();
}

void AdsManager::ShowInterstitial(AdCallback ac) {
    // Passing true means a missing interstitial does not hold the game up: the caller goes on at
    // once.
    ShowOrRequest(interstitial.get(), acInterClosed, std::move(ac), true);
}

bool AdsManager::IsRewardLoaded() const {
    return rewardedAd && rewardedAd->IsLoaded();
}

void AdsManager::ShowRewardedVideo(AdCallback ac) {
    // Passing false means no video, no reward.
    ShowOrRequest(rewardedAd.get(), acRewarded, std::move(ac), false);
}

void AdsManager::ShowOrRequest(FullScreenAd* ad, AdCallback& pending, AdCallback ac, bool answerWhenNone) {
    if (ad != nullptr && ad->IsLoaded()) {
        // The callback is stored before Show so that the handlers find it when the ad's events
        // arrive. Storing it replaces the one left from the previous showing.
        pending = std::move(ac);
        ad->Show();
        return;
    }
    if (ad != nullptr) {
        // The request serves a later call; this caller is answered right away and its callback is
        // not stored in pending. With no handle at all, as for a rewarded video in the first
        // seconds, nothing is requested and only the answer is given.
        ad->LoadAd(CreateRequest());
    }
    Answer(std::move(ac), answerWhenNone);
}

void AdsManager::OnInterOpening() {
    MyAnalytic::EventShowInter();
    Preferences::SetInt(AD_CLOSED, 1);
}

void AdsManager::OnInterClosed() {
    Answer(acInterClosed, true);
    if (interstitial) {
        // An interstitial handle is reused: the same object is asked for its next ad, while the
        // rewarded video gets a new handle through InitRewarded.
        interstitial->LoadAd(CreateRequest());
    }
    Preferences::SetInt(SPLASH_INTER_CLOSE, 1);
}

void AdsManager::OnInterFailedToLoad(const std::string& reason) {
    log::Error("ads: the interstitial did not load (", reason, "); asking again");
    if (interstitial) {
        interstitial->LoadAd(CreateRequest());
    }
}

void AdsManager::OnInterFailedToShow(const std::string& reason) {
    // Nothing covers the game: whoever waits for the interstitial may go on.
    log::Warning("ads: the interstitial could not be shown (", reason, ")");
    Answer(acInterClosed, true);
}

void AdsManager::OnRewardEarned() {
    InitRewarded();
    Answer(acRewarded, true);
}

void AdsManager::OnRewardClosed() {
    // acRewarded is still held after OnRewardEarned, so a close reported after the reward calls
    // the same callback a second time.
    Answer(acRewarded, false);
    InitRewarded();
}

void AdsManager::OnRewardFailedToShow(const std::string& reason) {
    log::Warning("ads: the rewarded video could not be shown (", reason, ")");
    Answer(acRewarded, false);
}

} // namespace kast
