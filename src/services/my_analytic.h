#pragma once

#include "platform/core/component.h"
#include "platform/services/analytics_service.h"
#include "platform/services/remote_config_service.h"

#include <future>
#include <string>

namespace kast {

// Reports what the player does to the analytics service, and fetches the three ad pacing numbers
// from remote configuration. The event operations are static and work from anywhere, with or
// without a component; each scene that holds a MyAnalytic checks the service, registers the
// defaults and fetches again when it starts.
class MyAnalytic : public Component {
public:
    static constexpr const char* EVENT_LEVEL_COMPLETED = "event_level_completed";
    static constexpr const char* EVENT_LEVEL_FAILED = "event_level_failed";
    static constexpr const char* EVENT_LEVEL_START = "event_level_start";
    static constexpr const char* EVENT_REWARD_ADS = "event_reward_ads";
    static constexpr const char* EVENT_SHOW_INTER = "event_show_inter";
    static constexpr const char* EVENT_UNLOCK_HERO = "event_unlock_hero";

    bool initialized = false; // the defaults are registered
    std::string DELAYSHOWAD = "LevelDelay";
    std::string TIMEDELAYSHOWAD = "TimeDelay";
    std::string LEVELPASSSHOWAD = "FirstOpenDelay";
    RemoteConfigService::Values defauls; // the defaults handed to remote configuration

    // "event_level_start_12" and the like; numbers in decimal, no leading zeros.
    static void EventLevelStart(int level);
    static void EventLevelCompleted(int level);
    static void EventLevelFailed(int level);
    static void EventReward(const std::string& name);
    static void EventShowInter();
    static void EventUnlockHero(const std::string& name);

    // Starts a fetch; the task completes once FetchComplete has run on the main thread.
    std::shared_future<void> FetchDataAsync();
    // Activates what a successful fetch brought, logs any other outcome, and stores the active
    // values in the order LevelDelay, TimeDelay, FirstOpenDelay, up to the first that is not a
    // whole decimal number.
    void FetchComplete(const std::shared_future<void>& fetchTask);

    // A whole decimal number ("45", "-3"); false for anything else ("4.5", "", "12a").
    static bool ParseWhole(const std::string& text, int& out);
    // The task of the fetch the set-up started (invalid until it starts).
    const std::shared_future<void>& setUpFetch() const { return m_setUpFetch; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDependencies(DependencyStatus status);
    static void Send(const std::string& name);
    static inline MyAnalytic* s_hookOwner = nullptr; // the component that filled the analytics hooks
    std::shared_future<void> m_setUpFetch;
};

} // namespace kast
