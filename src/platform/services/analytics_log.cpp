/*
 * Keeps JSON lines on disk, or in memory when the path is empty, until their receipt is confirmed.
 * Append writes to the live file; NextBatch turns that file into the outbox once the old outbox is
 * used up, and hands out lines from its front; AcknowledgeBatch then removes as many as the last
 * batch covered, so it must follow the NextBatch it answers. One mutex guards all of this, and the
 * methods ending in Locked expect it to be held already.
 */
#include "platform/services/analytics_log.h"

#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace kast {

namespace {
// A file that cannot be opened reads as having no lines. NextBatch and AcknowledgeBatch both count
// lines as returned here, blank ones left out, so their counts agree.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

// write may take only part: if 60 of 100 bytes go out, the next round sends the remaining 40. An
// interrupted call is repeated, while a result of 0 counts as failure so the loop cannot spin.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FileHasBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool Valid(const std::string& line) {
    return nlohmann::json::accept(line);
}
} // namespace

AnalyticsLog::AnalyticsLog(std::string path) : m_path(std::move(path)) {}

AnalyticsLog::~AnalyticsLog() {
    std::lock_guard lock(m_mutex);
    CloseLocked();
}

bool AnalyticsLog::Open() {
    std::lock_guard lock(m_mutex);
    return OpenLocked();
}

// Does nothing when already open, so Append can call it each time and thereby retries an open that
// failed earlier.
bool AnalyticsLog::OpenLocked() {
    if (InMemory() || m_fd >= 0) {
        return true;
    }
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        return false;
    }
    // A line a kill cut short gets its end, so the next line does not run into it.
    if (off_t size = ::lseek(m_fd, 0, SEEK_END); size > 0) {
        int reader = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        // Starts as a newline, so if the last byte cannot be read nothing is added. A file ending
        // in {"a":1 gets a newline, which leaves the fragment on a line of its own, where Valid
        // rejects it.
        char last = '\n';
        if (reader >= 0) {
            if (::pread(reader, &last, 1, size - 1) != 1) {
                last = '\n';
            }
            ::close(reader);
        }
        if (last != '\n') {
            WriteAll(m_fd, "\n");
        }
    }
    return true;
}

void AnalyticsLog::CloseLocked() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// The line must hold no newline itself, or it would be read back as two.
bool AnalyticsLog::Append(const std::string& line) {
    std::lock_guard lock(m_mutex);
    if (InMemory()) {
        m_liveMemory.push_back(line);
        return true;
    }
    return OpenLocked() && WriteAll(m_fd, line + "\n");
}

std::vector<std::string> AnalyticsLog::OutboxLinesLocked() const {
    if (InMemory()) {
        return {m_outboxMemory.begin(), m_outboxMemory.end()};
    }
    return ReadLines(outboxPath());
}

void AnalyticsLog::ReplaceOutboxLocked(const std::vector<std::string>& lines) {
    if (InMemory()) {
        m_outboxMemory.assign(lines.begin(), lines.end());
        return;
    }
    // No lines means no file, which ReadLines reports as an empty outbox.
    if (lines.empty()) {
        std::remove(outboxPath().c_str());
        return;
    }
    // Written aside and renamed over: a kill leaves the old outbox or the new one.
    const std::string temp = outboxPath() + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string bytes;
    for (const std::string& l : lines) {
        bytes += l;
        bytes += '\n';
    }
    bool ok = fd >= 0 && WriteAll(fd, bytes);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!ok || std::rename(temp.c_str(), outboxPath().c_str()) != 0) {
        log::Error("analytics: ", outboxPath(), " cannot be rewritten; its sent lines will go again");
        std::remove(temp.c_str());
    }
}

// Nothing is removed here, so repeated calls start at the same line. `max` must be at least 1,
// since an empty batch from a filled outbox is taken to mean that all its lines are damaged.
std::vector<std::string> AnalyticsLog::NextBatch(size_t max) {
    std::lock_guard lock(m_mutex);
    // A second pass when the outbox held nothing but damaged lines.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> raw = OutboxLinesLocked();
        if (raw.empty()) {
            // The whole live file becomes the outbox; appends go on into a fresh one.
            if (InMemory()) {
                m_outboxMemory.swap(m_liveMemory);
            } else if (FileHasBytes(m_path)) {
                // An open descriptor follows its file through a rename, so without this close
                // later appends would land in the outbox.
                CloseLocked();
                if (std::rename(m_path.c_str(), outboxPath().c_str()) != 0) {
                    log::Error("analytics: ", m_path, " cannot become the outbox");
                }
                OpenLocked();
            }
            raw = OutboxLinesLocked();
        }
        std::vector<std::string> batch;
        m_batchRaw = 0;
        while (m_batchRaw < raw.size() && batch.size() < max) {
            // Counts damaged lines too: for good, bad, good, good and a `max` of 2, the batch has
            // two lines and `m_batchRaw` is 3.
            const std::string& line = raw[m_batchRaw++];
            if (Valid(line)) {
                batch.push_back(line);
            } else {
                log::Warning("analytics: a damaged line in ", outboxPath(), " is dropped");
            }
        }
        if (!batch.empty() || raw.empty()) {
            return batch;
        }
        ReplaceOutboxLocked({});
        m_batchRaw = 0;
    }
    return {};
}

void AnalyticsLog::AcknowledgeBatch() {
    std::lock_guard lock(m_mutex);
    // Zero means there is no batch to confirm, so a second acknowledgement in a row removes
    // nothing more.
    if (m_batchRaw == 0) {
        return;
    }
    std::vector<std::string> raw = OutboxLinesLocked();
    // With five lines and an `m_batchRaw` of 3, the last two stay. The minimum keeps the range
    // valid if the outbox has become shorter since.
    size_t drop = std::min(m_batchRaw, raw.size());
    ReplaceOutboxLocked({raw.begin() + static_cast<std::ptrdiff_t>(drop), raw.end()});
    m_batchRaw = 0;
}

std::vector<std::string> AnalyticsLog::Pending() const {
    std::lock_guard lock(m_mutex);
    // The outbox comes first because its lines were appended before those in the live file.
    std::vector<std::string> lines = OutboxLinesLocked();
    if (InMemory()) {
        lines.insert(lines.end(), m_liveMemory.begin(), m_liveMemory.end());
    } else {
        for (std::string& l : ReadLines(m_path)) {
            lines.push_back(std::move(l));
        }
    }
    std::erase_if(lines, [](const std::string& l) { return !Valid(l); });
    return lines;
}

} // namespace kast
