/*
 * Fetches a JSON object of settings from a file or web URL and keeps it in two stages: fetched
 * values wait until Activate copies them into the set that GetValue reads first. FetchAsync queues
 * a job on the worker thread, where Fetch decides whether the source may be asked, Retrieve asks
 * it, and the outcome is stored. One mutex guards the state shared by the two threads. With a
 * cache path, that state is saved after each retrieval and activation and loaded at construction,
 * so freshness and throttling carry over between runs.
 */
#include "platform/services/url_remote_config.h"

#include "platform/core/log.h"
#include "platform/services/http_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace kast {

namespace {
using json = nlohmann::json;

// Wall time, not a steady clock: these stamps are written to the cache and compared again in a
// later run.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The pointer leads into `values` and lasts only while that list is unchanged, so GetValue copies
// the text while it still holds the lock.
const std::string* Find(const RemoteConfigService::Values& values, const std::string& key) {
    for (const auto& [k, v] : values) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

json ToJson(const RemoteConfigService::Values& values) {
    json out = json::object();
    for (const auto& [k, v] : values) {
        out[k] = v;
    }
    return out;
}
} // namespace

struct UrlRemoteConfig::Outcome {
    // Error is the starting kind, so Retrieve can return early after setting just the error text.
    enum class Kind { Success, Throttled, Error } kind = Kind::Error;
    Values values;
    double retryAfterSeconds = 0.0;
    std::string error;
};

UrlRemoteConfig::UrlRemoteConfig(RemoteConfigSettings settings) : m_settings(std::move(settings)) {
    // No lock is needed: the worker thread is already running, but no job that could touch this
    // state has been posted yet.
    LoadCache();
}

UrlRemoteConfig::~UrlRemoteConfig() {
    // Set before Stop, which waits for a running job: the web request is given this flag and can
    // see it while Stop waits.
    m_stop = true;
    m_worker.Stop();
}

bool UrlRemoteConfig::ParseValues(const std::string& text, Values& out, std::string& error) {
    // With exceptions turned off, bad input yields a discarded value, which is not an object
    // either, so one test catches both cases. `out` is left as it was on failure.
    json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        error = doc.is_discarded() ? "the answer is not JSON" : "the answer is not a JSON object";
        return false;
    }
    out.clear();
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string()) {
            out.emplace_back(key, value.get<std::string>());
        } else if (value.is_number() || value.is_boolean()) {
            out.emplace_back(key, value.dump());
        }
    }
    return true;
}

void UrlRemoteConfig::SetDefaults(const Values& defaults) {
    std::lock_guard lock(m_mutex);
    m_defaults = defaults;
}

void UrlRemoteConfig::FetchAsync(std::function<void()> done) {
    {
        std::lock_guard lock(m_mutex);
        // Counted before the job is posted, so Info() reads Pending as soon as FetchAsync returns.
        ++m_inFlight;
    }
    m_worker.Post([this, done = std::move(done)] { Fetch(done); });
}

ConfigInfo UrlRemoteConfig::Info() const {
    std::lock_guard lock(m_mutex);
    ConfigInfo info = m_info;
    // Pending is laid over a copy; m_info itself keeps the last finished outcome.
    if (m_inFlight > 0) {
        info.lastFetchStatus = LastFetchStatus::Pending;
    }
    return info;
}

bool UrlRemoteConfig::Activate() {
    std::lock_guard lock(m_mutex);
    if (!m_fetchedNew) {
        return false;
    }
    // A copy, because the fetched set stays in use: it is saved next to the active one, and a
    // fetch answered from the cache still relies on it.
    m_active = m_fetched;
    m_fetchedNew = false;
    SaveCacheLocked();
    return true;
}

std::string UrlRemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    if (const std::string* v = Find(m_active, key)) {
        return *v;
    }
    const std::string* d = Find(m_defaults, key);
    return d != nullptr ? *d : std::string();
}

int UrlRemoteConfig::sourceFetches() const {
    std::lock_guard lock(m_mutex);
    return m_sourceFetches;
}

// Worker thread.
void UrlRemoteConfig::Fetch(const std::function<void()>& done) {
    const int64_t now = NowMs();
    bool answered = false;
    {
        std::lock_guard lock(m_mutex);
        // The order matters: a running throttle is tested before freshness and holds whatever the
        // source is.
        if (now < m_info.throttledEndTime) {
            m_info.lastFetchStatus = LastFetchStatus::Failure;
            m_info.lastFetchFailureReason = FetchFailureReason::Throttled;
            answered = true;
        } else if (m_info.fetchTime > 0 && m_fetchedSource == m_settings.source &&
                   static_cast<double>(now - m_info.fetchTime) < m_settings.cacheExpirySeconds * 1000.0) {
            // With the default expiry of 12 hours, values fetched an hour ago (3,600,000 ms
            // against 43,200,000) count as a success without a request. m_fetchedNew is not
            // touched, so Activate still returns false if they were activated before.
            m_info.lastFetchStatus = LastFetchStatus::Success; // the values fetched last are fresh enough
            m_info.lastFetchFailureReason = FetchFailureReason::None;
            answered = true;
        } else {
            ++m_sourceFetches;
        }
    }
    if (!answered) {
        // Called without the lock, so GetValue and Info on the main thread do not wait for the
        // network.
        Outcome outcome = Retrieve();
        std::lock_guard lock(m_mutex);
        switch (outcome.kind) {
        case Outcome::Kind::Success:
            m_fetched = std::move(outcome.values);
            m_fetchedSource = m_settings.source;
            m_fetchedNew = true;
            // Success also ends any throttle (the 0) and stamps the time after the answer came,
            // not when the fetch began.
            m_info = {LastFetchStatus::Success, FetchFailureReason::None, 0, NowMs()};
            break;
        case Outcome::Kind::Throttled:
            m_info.lastFetchStatus = LastFetchStatus::Failure;
            m_info.lastFetchFailureReason = FetchFailureReason::Throttled;
            m_info.throttledEndTime = NowMs() + static_cast<int64_t>(outcome.retryAfterSeconds * 1000.0);
            break;
        // Values fetched earlier stay, and neither time changes, so the next FetchAsync may ask
        // the source again at once.
        case Outcome::Kind::Error:
            log::Warning("remote config: ", m_settings.source, ": ", outcome.error);
            m_info.lastFetchStatus = LastFetchStatus::Failure;
            m_info.lastFetchFailureReason = FetchFailureReason::Error;
            break;
        }
        SaveCacheLocked();
    }
    {
        std::lock_guard lock(m_mutex);
        // Lowered after the outcome is stored and before `done` runs, so `done` finds the result
        // in Info() unless another fetch is queued. The lock is released first because `done` may
        // call back into this object and the mutex is not recursive.
        --m_inFlight;
    }
    if (done) {
        done();
    }
}

// Runs without the lock, so it may read only the constant settings and the atomic stop flag.
UrlRemoteConfig::Outcome UrlRemoteConfig::Retrieve() const {
    Outcome out;
    const std::string& url = m_settings.source;
    std::string body;
    if (url.rfind("file://", 0) == 0) {
        std::string path = url.substr(7);
        if (path.rfind("localhost/", 0) == 0) {
            path.erase(0, 9);
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            out.error = "the file cannot be read";
            return out;
        }
        std::ostringstream text;
        text << in.rdbuf();
        body = text.str();
    } else if (HttpClient::IsWebUrl(url)) {
        HttpResponse answer = HttpClient::Get(url, m_settings.timeoutSeconds, &m_stop);
        if (answer.status == 429) {
            out.kind = Outcome::Kind::Throttled;
            auto it = answer.headers.find("retry-after");
            // A negative number stands for no usable retry time and selects the default. With the
            // default limits, a request to wait 30 days (2,592,000 s) is cut to 86,400 s.
            double retry =
                it != answer.headers.end() ? HttpClient::RetryAfterSeconds(it->second, NowMs() / 1000) : -1.0;
            // A server that asks for years does not keep the game from ever fetching again.
            out.retryAfterSeconds = std::min(retry >= 0.0 ? retry : m_settings.defaultThrottleSeconds,
                                             m_settings.maxThrottleSeconds);
            return out;
        }
        if (!answer.Ok()) {
            out.error = answer.Describe();
            return out;
        }
        body = std::move(answer.body);
    } else {
        out.error = "not a file, http or https URL";
        return out;
    }
    if (ParseValues(body, out.values, out.error)) {
        out.kind = Outcome::Kind::Success;
    }
    return out;
}

void UrlRemoteConfig::LoadCache() {
    if (m_settings.cachePath.empty()) {
        return;
    }
    std::ifstream in(m_settings.cachePath, std::ios::binary);
    if (!in) {
        return; // nothing fetched yet
    }
    json doc = json::parse(in, nullptr, false);
    // Writes the nested object out as text and parses it again, so cached values pass through the
    // same rules as fetched ones.
    auto values = [&doc](const char* key, Values& out) {
        if (doc.contains(key) && doc[key].is_object()) {
            std::string ignored;
            ParseValues(doc[key].dump(), out, ignored);
        }
    };
    if (!doc.is_object()) {
        log::Warning("remote config: ", m_settings.cachePath, " is damaged; starting from the defaults");
        return;
    }
    // A missing or non-integer time reads as 0, which means never fetched, or not throttled.
    auto whole = [&doc](const char* key) {
        return doc.contains(key) && doc[key].is_number_integer() ? doc[key].get<int64_t>() : int64_t{0};
    };
    values("fetched", m_fetched);
    values("active", m_active);
    m_fetchedSource =
        doc.contains("source") && doc["source"].is_string() ? doc["source"].get<std::string>() : "";
    m_info.fetchTime = whole("fetchTime");
    m_info.throttledEndTime = whole("throttledEndTime");
    // Restored so that values fetched in the last run but never activated can still be activated
    // in this one.
    m_fetchedNew =
        doc.contains("fetchedNew") && doc["fetchedNew"].is_boolean() && doc["fetchedNew"].get<bool>();
}

// The caller holds m_mutex; locking it again here would deadlock.
void UrlRemoteConfig::SaveCacheLocked() const {
    if (m_settings.cachePath.empty()) {
        return;
    }
    json doc = {{"source", m_fetchedSource},    {"fetchTime", m_info.fetchTime},
                {"fetchedNew", m_fetchedNew},   {"throttledEndTime", m_info.throttledEndTime},
                {"fetched", ToJson(m_fetched)}, {"active", ToJson(m_active)}};
    // The text goes to a second file that is then renamed over the cache, so a write that stops
    // halfway leaves the earlier cache in place. The inner block closes the file before the
    // rename.
    const std::string temp = m_settings.cachePath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The replace handler swaps invalid UTF-8 for a substitute character; the default handler
        // would throw.
        out << doc.dump(2, ' ', false, json::error_handler_t::replace);
        if (!out) {
            log::Warning("remote config: ", temp, " cannot be written");
            return;
        }
    }
    if (std::rename(temp.c_str(), m_settings.cachePath.c_str()) != 0) {
        log::Warning("remote config: ", m_settings.cachePath, " cannot be replaced");
    }
}

} // namespace kast
