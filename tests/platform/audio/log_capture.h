#pragma once

#include "platform/core/log.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kast::test {

// Collects the engine's log lines while it lives, so a test can check what was reported.
class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        log::SetSink(&Append);
    }
    ~LogCapture() { log::SetSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& All() const { return Lines(); }

    // True when one line holds every piece.
    bool Has(std::initializer_list<std::string_view> pieces) const {
        for (const std::string& line : Lines()) {
            bool all = true;
            for (std::string_view p : pieces) {
                all = all && line.find(p) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Append(log::Level, std::string_view text) { Lines().emplace_back(text); }
};

} // namespace kast::test
