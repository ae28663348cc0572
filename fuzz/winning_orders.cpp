// The winning orders the hint reads beside a level: any text, read as the game reads
// levels/wins/level_NNN.json, then asked for advice after pulls drawn from its own names. A
// record is taken whole or not at all, and the advice only ever names one of the level's moves.
#include "fuzz/fuzz_support.h"

#include "game/winning_orders.h"
#include "platform/content/content_limits.h"
#include "platform/core/json_text.h"

#include <algorithm>

using namespace kast;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::QuietHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The last byte picks the pulls made, one bit a move of the record, in the record's order;
    // the text before it is the record.
    const uint8_t pick = size > 0 ? data[size - 1] : 0;
    Json doc;
    std::string error;
    if (size == 0 || !ParseJsonText(fuzz::Text(data, size - 1), doc, error, ContentLimits::Text())) {
        return 0;
    }
    WinningOrders orders;
    ContentErrors errors;
    const bool read = WinningOrders::FromJson(doc, "levels/wins/level_001.json", orders, errors);
    fuzz::Check(read == errors.empty(), "a record was read with faults, or refused without one");
    std::vector<std::string> made;
    for (size_t i = 0; i < orders.moves.size() && i < 8; ++i) {
        if ((pick >> i) & 1u) {
            made.push_back(orders.moves[i]);
        }
    }
    const WinningOrders::Advice advice = orders.AdviceAfter(made);
    if (advice.kind == WinningOrders::Advice::Kind::Next) {
        fuzz::Check(std::find(orders.moves.begin(), orders.moves.end(), advice.move) != orders.moves.end(),
                    "the hint pointed at a move the level does not have");
    }
    const double share = orders.WinsShare();
    fuzz::Check(share >= 0.0 && share <= 1.0, "a wins share outside 0..1");
    return 0;
}
