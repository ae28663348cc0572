#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace kast {

// What a server answered: the status (0 when no answer came), its headers by lower-case name and
// its body, or why there was no answer.
struct HttpResponse {
    long status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string error;

    bool Ok() const { return status >= 200 && status < 300; }
    // "HTTP 503", or the transport's error when no answer came.
    std::string Describe() const;
};

// Plain blocking HTTP over libcurl, for the services' worker threads. Only http and https are
// spoken, redirects are not followed, and an answer past `kMaxBody` bytes is cut off as a
// failure. `cancel`, when given, ends a request early once it turns true (shutting down).
class HttpClient {
public:
    static constexpr size_t kMaxBody = 1 << 20;

    static HttpResponse Get(const std::string& url, double timeoutSeconds,
                            const std::atomic<bool>* cancel = nullptr);
    static HttpResponse Post(const std::string& url, const std::string& body, const std::string& contentType,
                             double timeoutSeconds, const std::atomic<bool>* cancel = nullptr);

    // True for an http:// or https:// URL.
    static bool IsWebUrl(const std::string& url);
    // The seconds an HTTP Retry-After value asks for (whole seconds or an HTTP date), or -1.
    static double RetryAfterSeconds(const std::string& value, int64_t nowUnixSeconds);
};

} // namespace kast
