// The save hub's stored lists: any text, merged into the hero, achievement and castle lists as a
// start-up reads them. Whatever the text, the merge must not fail the game, and what the hub then
// writes must read back to the very same text: a save never drifts from one start to the next.
#include "fuzz/fuzz_support.h"

#include "metagame/save_format.h"

#include <string>
#include <vector>

using namespace kast;

namespace {

template <class Record> void RoundTrip(std::string_view text, size_t count) {
    std::vector<Record> list(count);
    save_format::MergeResult result = save_format::Merge(text, list);
    fuzz::Check(list.size() == count, "a merge changed the length of the list");
    if (!result.readable) {
        fuzz::Check(!result.problem.empty(), "an unreadable text gave no reason");
        return;
    }
    const std::string written = save_format::Write(list);
    std::vector<Record> again(count);
    fuzz::Check(save_format::Merge(written, again).readable, "a written list does not read");
    fuzz::Check(save_format::Write(again) == written, "a written list does not read back to itself");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    // Lists as long as the shipped catalogues, and one that a longer save overruns.
    RoundTrip<SaveHero>(text, 6);
    RoundTrip<SaveHero>(text, 1);
    RoundTrip<SaveDataAchievement>(text, 5);
    RoundTrip<SaveCastle>(text, 27);
    return 0;
}
