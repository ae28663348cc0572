#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace kast {

// The events the analytics service has taken and the server has not yet acknowledged, one JSON
// line each, in a file of the data folder. Lines are appended to the live file; to send them, the
// whole live file becomes the outbox (a rename, so nothing appended meanwhile is lost) and goes out
// in batches from its start; a batch leaves the outbox only once the server has acknowledged it
// (the rest is written to a new file that replaces the outbox). A kill at any moment leaves every
// line that was appended either in the live file or in the outbox, so it is sent, at worst twice.
// A line cut short by a kill is closed off when the file is opened again and skipped when read.
//
// With an empty path the lines live in memory only (a run that saves nothing). Thread-safe.
class AnalyticsLog {
public:
    explicit AnalyticsLog(std::string path);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Opens the live file for appending, creating it; false when it cannot be opened.
    bool Open();
    // Appends one line (without its newline); true once it is in the file.
    bool Append(const std::string& line);

    // Up to `max` lines to send next, oldest first. The same lines come back until acknowledged.
    std::vector<std::string> NextBatch(size_t max);
    // The server took the last batch NextBatch gave: those lines go.
    void AcknowledgeBatch();
    // Every line not yet acknowledged, oldest first.
    std::vector<std::string> Pending() const;

    const std::string& path() const { return m_path; }
    std::string outboxPath() const { return m_path + ".outbox"; }

private:
    bool InMemory() const { return m_path.empty(); }
    bool OpenLocked();
    void CloseLocked();
    std::vector<std::string> OutboxLinesLocked() const; // raw lines, blank ones dropped
    void ReplaceOutboxLocked(const std::vector<std::string>& lines);

    std::string m_path;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    size_t m_batchRaw = 0; // outbox lines the last batch covered, skipped ones included
    std::deque<std::string> m_liveMemory;
    std::deque<std::string> m_outboxMemory;
};

} // namespace kast
