/*
 * Runs one blocking libcurl transfer per call. Get and Post both go through Perform, which creates
 * a handle, sets its limits and callbacks, runs it and frees it. The callbacks share a Transfer on
 * Perform's stack, through which they fill the response, note an oversized body and watch the
 * caller's cancel flag. RetryAfterSeconds stands apart and turns a header value into a wait.
 */
#include "platform/services/http_client.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <curl/curl.h>
#include <mutex>

namespace kast {

namespace {
struct Transfer {
    HttpResponse* response;
    const std::atomic<bool>* cancel;
    bool tooLong = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never grows past the limit: with 1,048,000 bytes held,
    // a piece of 1,000 is refused, since 1,049,000 exceeds 1,048,576. A body of exactly kMaxBody
    // passes.
    if (t->response->body.size() + n > HttpClient::kMaxBody) {
        t->tooLong = true;
        return 0; // ends the transfer
    }
    t->response->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    // The status line and the blank line that ends the headers usually hold no colon and are
    // skipped. "Retry-After: 30" is stored as "retry-after" with "30"; a repeated name keeps its
    // last value.
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        size_t start = line.find_first_not_of(" \t", colon + 1);
        size_t end = line.find_last_not_of(" \t\r\n");
        // For "X-Empty:" followed by CR LF, start is 8 (the CR) and end is 7 (the colon), so the
        // value is empty.
        t->response->headers[name] =
            start == std::string::npos || end < start ? "" : line.substr(start, end - start + 1);
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A non-zero result makes libcurl abort. It also calls this while no data moves, so a stalled
    // request can still be cancelled.
    return t->cancel != nullptr && t->cancel->load() ? 1 : 0;
}

HttpResponse Perform(const std::string& url, const std::string* body, const std::string& contentType,
                     double timeoutSeconds, const std::atomic<bool>* cancel) {
    static std::once_flag once;
    // libcurl's global set-up must be finished before the first handle is made; call_once holds
    // other threads back until it is.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpResponse response;
    if (!HttpClient::IsWebUrl(url)) {
        response.error = "not an http or https URL";
        return response;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        response.error = "the HTTP client cannot start";
        return response;
    }
    Transfer transfer{&response, cancel};
    char message[CURL_ERROR_SIZE] = {};
    // libcurl reads a timeout of 0 as no limit, so 0 is raised to 50 ms here. A 15 s timeout gives
    // 15000 ms in all, of which connecting may take 10000.
    const long timeoutMs = static_cast<long>(std::clamp(timeoutSeconds, 0.05, 600.0) * 1000.0);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // safe on worker threads
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "kast/1.0");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress reports are off by default; without this OnProgress is not called and `cancel` has
    // no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_slist* headers = nullptr;
    if (body != nullptr) {
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Setting the post fields is what makes the request a POST. libcurl keeps the pointer and
        // does not copy the bytes, so the body, like the header list, must stay alive until the
        // transfer ends. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.status = 0;
        // The length limit is tested first because libcurl would report it only as a failed write.
        // Its detailed message comes next, and the general text for the code serves when that
        // buffer is empty.
        response.error = transfer.tooLong     ? "the answer is too long"
                         : message[0] != '\0' ? std::string(message)
                                              : std::string(curl_easy_strerror(code));
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}
} // namespace

std::string HttpResponse::Describe() const {
    return status != 0 ? "HTTP " + std::to_string(status) : (error.empty() ? "no answer" : error);
}

HttpResponse HttpClient::Get(const std::string& url, double timeoutSeconds, const std::atomic<bool>* cancel) {
    return Perform(url, nullptr, {}, timeoutSeconds, cancel);
}

HttpResponse HttpClient::Post(const std::string& url, const std::string& body, const std::string& contentType,
                              double timeoutSeconds, const std::atomic<bool>* cancel) {
    return Perform(url, &body, contentType, timeoutSeconds, cancel);
}

bool HttpClient::IsWebUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

double HttpClient::RetryAfterSeconds(const std::string& value, int64_t nowUnixSeconds) {
    long long seconds = 0;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The whole value must be a number: "120" gives 120, while "120 s" leaves text over and is
    // tried as a date.
    if (ec == std::errc() && ptr == value.data() + value.size() && seconds >= 0) {
        return static_cast<double>(seconds);
    }
    time_t when = curl_getdate(value.c_str(), nullptr);
    if (when < 0) {
        return -1.0;
    }
    // A date already past gives 0, which keeps -1 for values that cannot be read: at time 1000, a
    // date of 1030 gives 30 and one of 990 gives 0.
    return std::max(0.0, static_cast<double>(when - nowUnixSeconds));
}

} // namespace kast
