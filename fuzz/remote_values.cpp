// The remote configuration's answer: any text, read as the game reads a fetched answer, and
// every value taken as the game takes its delays (a whole number, or nothing). A number that
// reads must print back as the same number.
#include "fuzz/fuzz_support.h"

#include "platform/services/url_remote_config.h"
#include "services/my_analytic.h"

#include <string>

using namespace kast;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UrlRemoteConfig::Values values;
    std::string error;
    if (!UrlRemoteConfig::ParseValues(std::string(fuzz::Text(data, size)), values, error)) {
        fuzz::Check(!error.empty(), "a refused answer gave no reason");
        return 0;
    }
    for (const auto& [key, text] : values) {
        int whole = 0;
        if (MyAnalytic::ParseWhole(text, whole)) {
            int again = 0;
            fuzz::Check(MyAnalytic::ParseWhole(std::to_string(whole), again) && again == whole,
                        "a whole number does not read back as itself");
        }
    }
    return 0;
}
