#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kast {

// How the last fetch of remote values went.
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    int64_t throttledEndTime = 0; // Unix milliseconds: no fetch reaches the source before then
    int64_t fetchTime = 0;        // Unix milliseconds of the last successful fetch, 0 for none
};

// Remote configuration as the game sees it: defaults, a fetch of the remote values, and the values
// made active, each read as a string. Calls come from the main thread; a fetch completes on the
// service's own thread.
class RemoteConfigService {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    virtual ~RemoteConfigService() = default;
    // What a key reads as while no fetched value for it is active.
    virtual void SetDefaults(const Values& defaults) = 0;
    // Fetches unless the values fetched last are younger than the service's cache expiry;
    // `done` runs on the service's thread once the outcome is in Info().
    virtual void FetchAsync(std::function<void()> done) = 0;
    virtual ConfigInfo Info() const = 0;
    // Makes the last fetched values the active ones; false when there were none new.
    virtual bool Activate() = 0;
    // The active value, else the default, else "".
    virtual std::string GetValue(const std::string& key) const = 0;
};

} // namespace kast
