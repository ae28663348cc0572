#pragma once

#include "platform/services/analytics_log.h"
#include "platform/services/analytics_service.h"
#include "platform/services/analytics_uploader.h"
#include "platform/services/timed_worker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kast {

struct AnalyticsSettings {
    std::string sinkPath;           // the JSON lines file in the data folder; empty keeps events in memory
    AnalyticsUploadSettings upload; // an empty endpoint sends nothing: the events stay in the sink
};

// The analytics service of the game: every event becomes one JSON line in the sink before
// LogEvent returns ({"event":..., "time": UTC to the millisecond, "session": this run's id,
// "seq": its number in the session}), so no event is lost to a kill or to being offline; with an
// endpoint, the uploader sends the sink in batches and a line leaves only once the collector took
// it. The collector can drop repeats by session and seq.
class LocalAnalytics : public AnalyticsService {
public:
    static constexpr const char* kSinkFile = "analytics.jsonl";

    explicit LocalAnalytics(AnalyticsSettings settings);
    ~LocalAnalytics() override;

    // Available when the sink can be opened for appending.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name) override;

    const std::string& sessionId() const { return m_session; }
    // Lines in the sink not yet acknowledged, oldest first.
    std::vector<std::string> PendingLines() const { return m_log.Pending(); }
    AnalyticsUploader::Counts uploads() const;

private:
    AnalyticsSettings m_settings;
    std::string m_session;
    uint64_t m_seq = 0;
    bool m_warnedUnwritable = false;
    AnalyticsLog m_log;
    std::unique_ptr<AnalyticsUploader> m_uploader;
    TimedWorker m_worker; // answers the dependency check
};

} // namespace kast
