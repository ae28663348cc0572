#pragma once

#include "platform/services/analytics_log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace kast {

struct AnalyticsUploadSettings {
    std::string endpoint;           // http(s) URL the batches are posted to
    size_t batchSize = 50;          // lines per request at most
    double flushDelaySeconds = 2.0; // a new event waits this long for company before its batch goes
    double retryBaseSeconds = 2.0;  // the wait after the first refusal; doubles up to retryMaxSeconds
    double retryMaxSeconds = 300.0;
    double timeoutSeconds = 15.0; // per request
};

// Sends the analytics log to the collector in batches, on a thread of its own: each batch is one
// POST of its JSON lines (application/x-ndjson), acknowledged by any 2xx answer. A refused batch
// (another status, or no answer: offline) stays in the log and goes again after a back-off that
// doubles up to a ceiling, with a little jitter so that many players do not come back at once.
// Lines left by an earlier run go first.
class AnalyticsUploader {
public:
    AnalyticsUploader(AnalyticsLog& log, AnalyticsUploadSettings settings);
    // Stops at once, cutting a request short; what was not acknowledged stays in the log.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // A line was appended to the log.
    void Notify();

    struct Counts {
        int batchesSent = 0;    // acknowledged
        int batchesRefused = 0; // refused or unanswered
        int linesSent = 0;
    };
    Counts counts() const;

private:
    using Clock = std::chrono::steady_clock;
    void Run();

    AnalyticsLog& m_log;
    AnalyticsUploadSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    bool m_pending = true;   // the log may hold lines to send (it may, at start)
    uint64_t m_appended = 0; // Notify calls, so a line appended during a send is not missed
    Clock::time_point m_due = Clock::now();
    Counts m_counts;
    std::thread m_thread;
};

} // namespace kast
