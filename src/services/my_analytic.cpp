/*
 * Names and sends the game's analytics events, and sets the ad pacing values in DataParam from
 * remote configuration. The event methods are static and go through Send, while a component, if
 * there is one, connects them to ServiceHooks. Start sets off a chain: the dependency check leads
 * to OnDependencies, which registers defaults and calls FetchDataAsync, and FetchComplete then
 * reads the values. Service callbacks are posted to the main thread queue before they touch the
 * component or DataParam.
 */
#include "services/my_analytic.h"

#include "game/service_hooks.h"
#include "metagame/data_param.h"
#include "platform/core/log.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/services.h"
#include "platform/store/date_time.h"

#include <charconv>
#include <memory>

namespace kast {

namespace {
// Unix milliseconds as the UTC date a log line shows.
std::string UtcText(int64_t unixMs) {
    // Counts from the Unix epoch: 0 is midnight on 1 January 1970, and 86400000, one day in
    // milliseconds, is midnight on 2 January.
    return DateTime(1970, 1, 1, 0, 0, 0, 0, DateTime::Kind::Utc)
        .Add(TimeSpan::FromMilliseconds(unixMs))
        .Format(DateTime::UniversalSortablePattern);
}
} // namespace

void MyAnalytic::Send(const std::string& name) {
    // The service is looked up for each event; with none installed the event is dropped, not kept
    // for later.
    if (AnalyticsService* analytics = Services::Analytics()) {
        analytics->LogEvent(name);
    }
}

void MyAnalytic::EventLevelStart(int level) {
    // The level becomes part of the event name, so level 7 sends the base name followed by "_7"
    // and each level counts as an event of its own.
    Send(std::string(EVENT_LEVEL_START) + "_" + std::to_string(level));
}

void MyAnalytic::EventLevelCompleted(int level) {
    Send(std::string(EVENT_LEVEL_COMPLETED) + "_" + std::to_string(level));
}

void MyAnalytic::EventLevelFailed(int level) {
    Send(std::string(EVENT_LEVEL_FAILED) + "_" + std::to_string(level));
}

void MyAnalytic::EventReward(const std::string& name) {
    Send(std::string(EVENT_REWARD_ADS) + "_" + name);
}

void MyAnalytic::EventShowInter() {
    Send(EVENT_SHOW_INTER);
}

void MyAnalytic::EventUnlockHero(const std::string& name) {
    Send(std::string(EVENT_UNLOCK_HERO) + "_" + name);
}

bool MyAnalytic::ParseWhole(const std::string& text, int& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here: "+30" reads
    // as 30.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text has to be used up: "30s" fails because parsing stops before the end, a number
    // too large for int fails through ec, and empty text or a lone "+" has no digits. `out` is
    // written only on success.
    if (begin == end || ec != std::errc() || ptr != end) {
        return false;
    }
    out = value;
    return true;
}

void MyAnalytic::Awake() {
    if (Services::Analytics() == nullptr) {
        return;
    }
    // The newest component serves the hooks; the static operations work without one.
    s_hookOwner = this;
    ServiceHooks::EventLevelStart = &MyAnalytic::EventLevelStart;
    ServiceHooks::EventLevelCompleted = &MyAnalytic::EventLevelCompleted;
    ServiceHooks::EventLevelFailed = &MyAnalytic::EventLevelFailed;
    ServiceHooks::EventReward = &MyAnalytic::EventReward;
    ServiceHooks::EventUnlockHero = &MyAnalytic::EventUnlockHero;
}

void MyAnalytic::OnDestroy() {
    // When a newer component has taken the hooks over, destroying an older one must leave them
    // alone.
    if (s_hookOwner != this) {
        return;
    }
    s_hookOwner = nullptr;
    ServiceHooks::EventLevelStart = nullptr;
    ServiceHooks::EventLevelCompleted = nullptr;
    ServiceHooks::EventLevelFailed = nullptr;
    ServiceHooks::EventReward = nullptr;
    ServiceHooks::EventUnlockHero = nullptr;
}

void MyAnalytic::Start() {
    AnalyticsService* analytics = Services::Analytics();
    if (analytics == nullptr) {
        log::Info("analytics: no analytics service is installed; nothing is reported");
        return;
    }
    Ref<MyAnalytic> self(this);
    analytics->CheckAndFixDependenciesAsync([self](DependencyStatus status) {
        MainThreadQueue::Post([self, status] {
            // The component may be destroyed before the queue runs this, so the reference is
            // resolved only here, on the main thread.
            if (MyAnalytic* me = self.Get()) {
                me->OnDependencies(status);
            }
        });
    });
}

void MyAnalytic::OnDependencies(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        log::Error("Could not resolve all analytics dependencies: ", DependencyStatusName(status));
        return;
    }
    // Cleared first so that a second run does not list each key twice.
    defauls.clear();
    defauls.emplace_back(DELAYSHOWAD, "2");
    defauls.emplace_back(LEVELPASSSHOWAD, "5");
    defauls.emplace_back(TIMEDELAYSHOWAD, "30");
    if (RemoteConfigService* remote = Services::RemoteConfig()) {
        // The defaults are registered before the fetch starts, so they are in place when
        // FetchComplete asks for the values.
        remote->SetDefaults(defauls);
    }
    initialized = true;
    m_setUpFetch = FetchDataAsync();
}

std::shared_future<void> MyAnalytic::FetchDataAsync() {
    auto done = std::make_shared<std::promise<void>>();
    // A shared future can be copied, which lets the caller, the callback and m_setUpFetch hold the
    // same result.
    std::shared_future<void> task = done->get_future().share();
    RemoteConfigService* remote = Services::RemoteConfig();
    if (remote == nullptr) {
        log::Info("remote config: no service is installed; the pacing values keep their start values");
        done->set_value();
        return task;
    }
    Ref<MyAnalytic> self(this);
    remote->FetchAsync([self, done, task] {
        MainThreadQueue::Post([self, done, task] {
            if (MyAnalytic* me = self.Get()) {
                me->FetchComplete(task);
            }
            // Fulfilled even when the component is gone, so nobody waits forever. It comes after
            // FetchComplete, so whoever sees the future ready finds the pacing values already
            // handled. Waiting for it on the main thread would block the very queue that has to
            // run this task.
            done->set_value();
        });
    });
    return task;
}

// The future passed in is not ready yet during this call, because its promise is fulfilled only
// after the return; waiting on it here would hang.
void MyAnalytic::FetchComplete(const std::shared_future<void>& /*fetchTask*/) {
    RemoteConfigService* remote = Services::RemoteConfig();
    if (remote == nullptr) {
        return;
    }
    const ConfigInfo info = remote->Info();
    switch (info.lastFetchStatus) {
    case LastFetchStatus::Success:
        // Only a successful fetch is activated. The other outcomes just log, and the values are
        // still read below.
        remote->Activate();
        break;
    case LastFetchStatus::Failure:
        if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
            log::Info("Fetch throttled until ", UtcText(info.throttledEndTime));
        } else {
            log::Info("Fetch failed for unknown reason");
        }
        break;
    case LastFetchStatus::Pending:
        log::Info("Latest Fetch call still pending.");
        break;
    }
    // In this order; the first value that is not a whole number stops the rest.
    const std::pair<const std::string*, void (*)(int)> targets[] = {
        {&DELAYSHOWAD, [](int v) { DataParam::delayshowAds = v; }},
        {&TIMEDELAYSHOWAD, [](int v) { DataParam::timedelayShowAds = static_cast<float>(v); }},
        {&LEVELPASSSHOWAD, [](int v) { DataParam::levelpassshowad = v; }},
    };
    // Each value is stored as soon as it parses. If DELAYSHOWAD gives "2" and TIMEDELAYSHOWAD
    // gives "abc", delayshowAds becomes 2, while timedelayShowAds and levelpassshowad stay
    // unchanged.
    for (const auto& [key, store] : targets) {
        const std::string text = remote->GetValue(*key);
        int value = 0;
        if (!ParseWhole(text, value)) {
            log::Warning("remote config: ", *key, " = '", text,
                         "' is not a whole number; it and the values after it keep what they were");
            break;
        }
        store(value);
    }
    log::Info("Delay show ad:", DataParam::delayshowAds, ": time delay show ad", DataParam::timedelayShowAds,
              ": level pass show ad", DataParam::levelpassshowad);
}

} // namespace kast
