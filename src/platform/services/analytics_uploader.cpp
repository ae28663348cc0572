/*
 * Posts the lines of an analytics log to an endpoint from one background thread. Notify marks the
 * log as worth reading and sets a due time; Run sleeps until then, reads a batch, posts it, and
 * either acknowledges it or moves the due time back. The mutex guards the flags, due time and
 * counts the two sides share. It is released while the log is read and a request runs, so Notify
 * does not wait for the network.
 */
#include "platform/services/analytics_uploader.h"

#include "platform/core/log.h"
#include "platform/services/http_client.h"

#include <algorithm>
#include <random>

namespace kast {

namespace {
std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::max(0.0, seconds) * 1000.0));
}
} // namespace

AnalyticsUploader::AnalyticsUploader(AnalyticsLog& log, AnalyticsUploadSettings settings)
    : m_log(log), m_settings(std::move(settings)) {
    // Run takes an empty batch to mean the log is drained, so a batch size of 0 must not reach it.
    m_settings.batchSize = std::max<size_t>(1, m_settings.batchSize);
    m_thread = std::thread([this] { Run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that the wake-up cannot fall between Run's check of the flag and
        // its going to sleep.
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void AnalyticsUploader::Notify() {
    {
        std::lock_guard lock(m_mutex);
        ++m_appended;
        // Only the first event after a quiet spell sets the due time, so a steady stream cannot
        // push the batch back: with a 2 s delay, events at 0, 1 and 1.9 s are due at 2 s. During a
        // back-off the flag is still set, so a new event does not shorten the wait.
        if (!m_pending) {
            m_pending = true;
            m_due = Clock::now() + Millis(m_settings.flushDelaySeconds);
        }
    }
    m_wake.notify_one();
}

AnalyticsUploader::Counts AnalyticsUploader::counts() const {
    std::lock_guard lock(m_mutex);
    return m_counts;
}

void AnalyticsUploader::Run() {
    std::mt19937 jitterSource(std::random_device{}());
    std::uniform_real_distribution<double> jitter(0.8, 1.2);
    double backoff = m_settings.retryBaseSeconds;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_pending) {
            m_wake.wait(lock, [this] { return m_stop || m_pending; });
            continue;
        }
        if (Clock::now() < m_due) {
            m_wake.wait_until(lock, m_due, [this] { return m_stop.load(); });
            continue;
        }
        // A Notify during the read finds m_pending already set and changes only this count;
        // comparing it afterwards keeps the new line from being left asleep.
        const uint64_t appendedBefore = m_appended;
        lock.unlock();
        std::vector<std::string> batch = m_log.NextBatch(m_settings.batchSize);
        if (batch.empty()) {
            lock.lock();
            m_pending = m_appended != appendedBefore; // one came in while the log was read
            continue;
        }
        std::string body;
        for (const std::string& line : batch) {
            body += line;
            body += '\n';
        }
        HttpResponse answer = HttpClient::Post(m_settings.endpoint, body, "application/x-ndjson",
                                               m_settings.timeoutSeconds, &m_stop);
        if (m_stop) {
            lock.lock();
            break; // cut short: the batch stays for the next run
        }
        if (answer.Ok()) {
            m_log.AcknowledgeBatch();
            backoff = m_settings.retryBaseSeconds;
        }
        lock.lock();
        if (answer.Ok()) {
            ++m_counts.batchesSent;
            m_counts.linesSent += static_cast<int>(batch.size());
            m_due = Clock::now(); // the rest of the log goes straight after
        } else {
            ++m_counts.batchesRefused;
            // With a base of 2 s and a ceiling of 300 s the waits run 2, 4, 8 and so on to 256,
            // then 300. Jitter comes after the ceiling, so a wait can reach nearly 360 s.
            double wait = std::min(backoff, m_settings.retryMaxSeconds) * jitter(jitterSource);
            log::Warning("analytics: a batch of ", batch.size(), " events was not taken (", answer.Describe(),
                         "); trying again in ", static_cast<int>(wait * 1000.0), " ms");
            m_due = Clock::now() + Millis(wait);
            backoff = std::min(backoff * 2.0, m_settings.retryMaxSeconds);
        }
    }
}

} // namespace kast
