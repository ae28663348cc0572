#pragma once

// What every fuzz target shares: quiet headless set-up, the input as text, and checks that stop
// the run (a crash libFuzzer keeps) when a property the game relies on fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/content/content_error.h"
#include "platform/core/log.h"

namespace kast::fuzz {

inline void QuietHeadless() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::SetEnabled(false);
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// The loader turns an exception it did not expect into an error of the file; the fuzzer wants
// to see those as the faults they are.
inline void CheckNoInternalFault(const ContentErrors& errors) {
    for (const ContentError& e : errors) {
        if (e.message.rfind(ContentError::kInternalFault, 0) == 0) {
            std::fprintf(stderr, "%s\n", e.ToString().c_str());
            std::abort();
        }
    }
}

} // namespace kast::fuzz
