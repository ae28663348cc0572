#pragma once

#include <functional>
#include <string>

namespace kast {

// Whether the analytics service can take events, as its dependency check reports it.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};

const char* DependencyStatusName(DependencyStatus status);

// The analytics service as the game sees it: a dependency check, then named events.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Checks (and, where it can, fixes) what the service needs; `done` is raised on the
    // service's own thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // Main thread. Once it returns, the event is the service's to deliver.
    virtual void LogEvent(const std::string& name) = 0;
};

} // namespace kast
