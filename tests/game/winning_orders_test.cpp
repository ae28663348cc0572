/*
 * Pins down how a level's recorded winning orders become hint advice, a share of winning orders
 * and a shortest win, and how the record survives its JSON form. One four-move record serves most
 * tests. Advice is driven by a table of pulls already made, while the reading test feeds malformed
 * texts and checks that nothing leaks into the target.
 */
#include "game/winning_orders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

using Kind = WinningOrders::Advice::Kind;

// Four moves; a win decided after two pulls stands for both orders of the other two.
WinningOrders Record() {
    WinningOrders w;
    w.quest = "COLLECT";
    w.moves = {"Gate", "LavaPin", "WaterPin", "Rope/Segments"};
    // An order that leaves n moves unpulled counts n! times: the first leaves two and counts 2,
    // the others leave one or none and count 1, giving 5 of 4! = 24.
    w.wins = {{"WaterPin", "LavaPin"},
              {"LavaPin", "WaterPin", "Gate"},
              {"LavaPin", "Rope/Segments", "WaterPin", "Gate"},
              {"Rope/Segments", "WaterPin", "LavaPin"}};
    return w;
}

struct AdviceCase {
    // Used as the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<std::string> made;
    Kind kind;
    // Empty unless kind is Next.
    std::string move;
};

class WinningOrdersAdvice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(WinningOrdersAdvice, FollowsTheOrdersThatStartWithThePullsMade) {
    const AdviceCase& c = GetParam();
    // After LavaPin alone, WaterPin and the rope each keep one order winning; WaterPin's takes
    // three pulls against four, so it is advised.
    const WinningOrders::Advice advice = Record().AdviceAfter(c.made);
    EXPECT_EQ(advice.kind, c.kind);
    EXPECT_EQ(advice.move, c.move);
}

INSTANTIATE_TEST_SUITE_P(
    Hint, WinningOrdersAdvice,
    ::testing::Values(
        // From the start, WaterPin keeps 2 of the 24 orders winning, LavaPin 1 + 1, the rope 1:
        // LavaPin and WaterPin weigh the same, and WaterPin's order finishes sooner.
        AdviceCase{"fromTheStart", {}, Kind::Next, "WaterPin"},
        AdviceCase{"afterARightPull", {"LavaPin"}, Kind::Next, "WaterPin"},
        AdviceCase{"deeperInAnOrder", {"LavaPin", "Rope/Segments"}, Kind::Next, "WaterPin"},
        AdviceCase{"afterAWrongFirstPull", {"Gate"}, Kind::Lost, ""},
        AdviceCase{"afterAWrongLaterPull", {"LavaPin", "Gate"}, Kind::Lost, ""},
        AdviceCase{"aWholeOrderMade", {"WaterPin", "LavaPin"}, Kind::Done, ""},
        AdviceCase{"pulledOnPastAWholeOrder", {"WaterPin", "LavaPin", "Gate"}, Kind::Done, ""}),
    [](const ::testing::TestParamInfo<AdviceCase>& info) { return std::string(info.param.name); });

TEST(WinningOrders, NothingRecordedGivesNoAdviceAndNoShare) {
    const WinningOrders none;
    // None differs from Lost: it means no record exists, not that the pulls were wrong.
    EXPECT_EQ(none.AdviceAfter({}).kind, Kind::None);
    EXPECT_EQ(none.WinsShare(), 0.0);
    EXPECT_EQ(none.ShortestWin(), 0);
}

TEST(WinningOrders, SharesWeighEachOrderByTheOrdersItStandsFor) {
    const WinningOrders w = Record();
    EXPECT_DOUBLE_EQ(w.WinsShare(), (2.0 + 1.0 + 1.0 + 1.0) / 24.0);
    EXPECT_EQ(w.ShortestWin(), 2);
}

TEST(WinningOrders, ItsTextReadsBackAndFaultsAreNamed) {
    const WinningOrders w = Record();
    Json doc = Json::parse(w.ToText());
    WinningOrders back;
    ContentErrors errors;
    ASSERT_TRUE(WinningOrders::FromJson(doc, "levels/wins/level_001.json", back, errors));
    EXPECT_EQ(back, w);
    EXPECT_EQ(WinningOrders::PathFor("levels/level_001.json"), "levels/wins/level_001.json");

    // A record is taken whole or not at all; `back` keeps what it held.
    for (const char* broken :
         {R"([1, 2])", R"({"moves": ["A", "A"], "wins": []})",
          R"({"moves": ["A", "B"], "wins": [["A", "C"]]})", R"({"moves": ["A", "B"], "wins": [["A", "A"]]})",
          R"({"moves": ["A", "B"], "wins": [[]]})", R"({"moves": ["A"]})",
          R"({"moves": "A", "wins": [["A"]]})"}) {
        // The texts fail in turn for: no object, a repeated move, an unlisted move in an order, a
        // move pulled twice, an empty order, missing wins, and moves that are not a list.
        ContentErrors faults;
        EXPECT_FALSE(WinningOrders::FromJson(Json::parse(broken), "levels/wins/x.json", back, faults))
            << broken;
        ASSERT_FALSE(faults.empty()) << broken;
        EXPECT_EQ(faults.front().file, "levels/wins/x.json");
        // The same `back` is reused for each text, so a partial write would show here.
        EXPECT_EQ(back, w);
    }
}

} // namespace
} // namespace kast
