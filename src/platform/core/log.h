#pragma once

#include <sstream>
#include <string_view>

namespace kast {

// The engine log. The game switches it off at start-up; tests and tools keep it on.
// Lines go to stderr as "[kast] warning: text". Pieces are streamed one after another:
// log::Warning("level file ", path, ": no hero").
namespace log {
enum class Level { Info, Warning, Error };

void SetEnabled(bool enabled);
bool Enabled();
void Write(Level level, std::string_view text);

// Tests catch what was written through this hook; nullptr restores stderr.
using Sink = void (*)(Level, std::string_view);
void SetSink(Sink sink);

template <class... Args> void Emit(Level level, const Args&... args) {
    if (!Enabled()) {
        return;
    }
    std::ostringstream out;
    (out << ... << args);
    Write(level, out.str());
}
template <class... Args> void Info(const Args&... args) { Emit(Level::Info, args...); }
template <class... Args> void Warning(const Args&... args) { Emit(Level::Warning, args...); }
template <class... Args> void Error(const Args&... args) { Emit(Level::Error, args...); }
} // namespace log

} // namespace kast
