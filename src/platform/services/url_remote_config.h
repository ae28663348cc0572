#pragma once

#include "platform/services/remote_config_service.h"
#include "platform/services/timed_worker.h"

#include <atomic>
#include <mutex>
#include <string>

namespace kast {

struct RemoteConfigSettings {
    // Where the values come from: file:///path/to/values.json, or an http(s) URL answering the
    // same document, a JSON object of key to value.
    std::string source;
    double cacheExpirySeconds =
        12.0 * 3600.0; // values fetched from this source more recently are not fetched again
    double timeoutSeconds = 10.0;
    double defaultThrottleSeconds = 60.0;      // a 429 that names no retry time
    double maxThrottleSeconds = 24.0 * 3600.0; // a later retry time is cut to this
    std::string
        cachePath; // where fetched and active values are kept between runs; empty keeps them in memory
};

// Remote configuration fetched from a URL on a worker thread. A fetch ends in one of the outcomes
// the game knows: success (the values are fetched, to be activated), throttled (the source
// answered HTTP 429: no fetch reaches it again before the time it asked for, Retry-After in
// seconds or as a date), or failure (no answer, another status, a document that is not a JSON
// object); while another fetch is on its way the status reads pending. Values of any JSON type
// but objects, arrays and null are kept as their text, so 45 reads "45" and 4.5 reads "4.5".
class UrlRemoteConfig : public RemoteConfigService {
public:
    explicit UrlRemoteConfig(RemoteConfigSettings settings);
    ~UrlRemoteConfig() override;

    void SetDefaults(const Values& defaults) override;
    void FetchAsync(std::function<void()> done) override;
    ConfigInfo Info() const override;
    bool Activate() override;
    std::string GetValue(const std::string& key) const override;

    // How many fetches reached the source (the cache and throttling keep the others away).
    int sourceFetches() const;

    // Reads a values document; false with `error` set when it is no JSON object.
    static bool ParseValues(const std::string& text, Values& out, std::string& error);

private:
    struct Outcome;
    void Fetch(const std::function<void()>& done);
    Outcome Retrieve() const;
    void LoadCache();
    void SaveCacheLocked() const;

    const RemoteConfigSettings m_settings;
    mutable std::mutex m_mutex;
    Values m_defaults;
    Values m_fetched;
    Values m_active;
    std::string m_fetchedSource;
    bool m_fetchedNew = false; // fetched values that are not active yet
    ConfigInfo m_info;
    int m_inFlight = 0;
    int m_sourceFetches = 0;
    std::atomic<bool> m_stop{false};
    TimedWorker m_worker; // last: it stops first
};

} // namespace kast
