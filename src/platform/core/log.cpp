/*
 * Keeps the log's process-wide on/off flag and output hook, and sends each finished line to the
 * hook or, without one, to stderr.
 */
#include "platform/core/log.h"

#include <atomic>
#include <cstdio>

namespace kast::log {

namespace {
std::atomic<bool> g_enabled{true};
std::atomic<Sink> g_sink{nullptr};

const char* LevelName(Level level) {
    switch (level) {
    case Level::Info:
        return "info";
    case Level::Warning:
        return "warning";
    case Level::Error:
        return "error";
    }
    return "info";
}
} // namespace

void SetEnabled(bool enabled) { g_enabled = enabled; }
bool Enabled() { return g_enabled; }
void SetSink(Sink sink) { g_sink = sink; }

void Write(Level level, std::string_view text) {
    if (Sink sink = g_sink.load()) {
        sink(level, text);
        return;
    }
    // The precision limits the read to the view's length, as a string_view need not end in a zero
    // byte.
    std::fprintf(stderr, "[kast] %s: %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

} // namespace kast::log
