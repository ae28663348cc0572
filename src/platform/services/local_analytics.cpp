/*
 * Writes events as lines of JSON to a local log and, when a web endpoint is set, has an
 * AnalyticsUploader send them on. LogEvent appends on the caller's thread and notifies the
 * uploader afterwards, so a line is in the log before it is offered for sending. The dependency
 * check runs on a worker thread and consists of opening the log.
 */
#include "platform/services/local_analytics.h"

#include "platform/core/log.h"
#include "platform/services/http_client.h"
#include "platform/store/clocks.h"

#include <nlohmann/json.hpp>
#include <random>

namespace kast {

namespace {
std::string NewSessionId() {
    std::random_device device;
    std::mt19937_64 bits((static_cast<uint64_t>(device()) << 32) ^ device());
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 2; ++i) {
        // Each 64-bit draw gives 16 digits, lowest four bits first, so the id has 32. A draw of
        // 0x1A would give "a1" and then fourteen zeros.
        uint64_t v = bits();
        for (int d = 0; d < 16; ++d) {
            id += hex[(v >> (d * 4)) & 0xF];
        }
    }
    return id;
}
} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    // There is no default case, so a compiler can warn when a new status is left out; a value
    // outside the enum falls through to the last return.
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableOther:
        break;
    }
    return "UnavailableOther";
}

LocalAnalytics::LocalAnalytics(AnalyticsSettings settings)
    : m_settings(std::move(settings)), m_session(NewSessionId()), m_log(m_settings.sinkPath) {
    // A failure here is not final: the dependency check tries to open the log again.
    if (!m_log.Open()) {
        log::Error("analytics: the sink ", m_settings.sinkPath, " cannot be opened; events are not kept");
    }
    const std::string& endpoint = m_settings.upload.endpoint;
    if (!endpoint.empty() && !HttpClient::IsWebUrl(endpoint)) {
        log::Error("analytics: endpoint '", endpoint,
                   "' is not an http or https URL; events stay in the sink");
    } else if (!endpoint.empty()) {
        // The uploader's thread starts at once, so lines left by an earlier run can go before the
        // first new event.
        m_uploader = std::make_unique<AnalyticsUploader>(m_log, m_settings.upload);
    }
}

LocalAnalytics::~LocalAnalytics() {
    // The worker's jobs use this object and the uploader refers to m_log, so both threads are
    // ended before the members are destroyed.
    m_worker.Stop();
    m_uploader.reset();
}

void LocalAnalytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    m_worker.Post([this, done = std::move(done)] {
        DependencyStatus status =
            m_log.Open() ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
        if (done) {
            done(status);
        }
    });
}

void LocalAnalytics::LogEvent(const std::string& name) {
    // The ordered type keeps the fields in this sequence. `seq` advances even when the append
    // fails, so 4 followed by 6 shows that event 5 was lost.
    nlohmann::ordered_json line = {
        {"event", name},
        {"time", Clocks::NowUtc().Format("yyyy-MM-dd'T'HH:mm:ss.fff'Z'")},
        {"session", m_session},
        {"seq", m_seq++},
    };
    // A name that is not UTF-8 is written with replacement characters rather than dropped.
    if (!m_log.Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))) {
        // Only the first failure is logged; the flag is not reset here, so a full disk does not
        // flood the log with one error per event.
        if (!m_warnedUnwritable) {
            log::Error("analytics: ", m_settings.sinkPath, " cannot be written; event ", name, " is lost");
            m_warnedUnwritable = true;
        }
        return;
    }
    if (m_uploader) {
        m_uploader->Notify();
    }
}

AnalyticsUploader::Counts LocalAnalytics::uploads() const {
    // Without an uploader the counts are all zero.
    return m_uploader ? m_uploader->counts() : AnalyticsUploader::Counts{};
}

} // namespace kast
