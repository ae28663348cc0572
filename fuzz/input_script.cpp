// The headless input script: any text, parsed; a script that reads is written out and must read
// again to the same touches.
#include "fuzz/fuzz_support.h"

#include "platform/app/input_script.h"

using namespace kast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputScript script;
    std::string error;
    if (!InputScript::Parse(std::string(fuzz::Text(data, size)), script, error)) {
        fuzz::Check(!error.empty(), "a refused script gave no reason");
        return 0;
    }
    InputScript again;
    fuzz::Check(InputScript::Parse(script.ToText(), again, error), "a script written out does not read again");
    fuzz::Check(again.actions.size() == script.actions.size(), "a script read again lost touches");
    return 0;
}
