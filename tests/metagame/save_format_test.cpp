/*
 * Checks the text form of the saved lists: Write turns a list into JSON, and Merge reads JSON into
 * a list the caller has already sized. The size and the defaults come from the caller's list, so
 * Merge overlays stored values by position and does not resize. Its result separates text that is
 * no array (not readable) from single bad values (readable, with notes).
 */
#include "metagame/save_format.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

using save_format::Merge;
using save_format::Write;

TEST(SaveFormat, StoredExamplesRoundTripByteForByte) {
    const std::string heroes = R"([{"unlock":true},{"unlock":false},{"unlock":false}])";
    std::vector<SaveHero> h(3);
    EXPECT_TRUE(Merge(heroes, h).readable);
    EXPECT_EQ(Write(h), heroes);

    const std::string achievements =
        R"([{"currentLevel":1,"currentNumber":4,"pass":false},{"currentLevel":0,"currentNumber":2,"pass":true}])";
    std::vector<SaveDataAchievement> a(2);
    EXPECT_TRUE(Merge(achievements, a).readable);
    EXPECT_EQ(a[0].currentLevel, 1);
    EXPECT_EQ(a[0].currentNumber, 4);
    EXPECT_TRUE(a[1].pass);
    EXPECT_EQ(Write(a), achievements);

    // One castle in the middle is unlocked, so a shifted position or a shortened list would change
    // the text.
    std::vector<SaveCastle> c(27);
    c[10].unlock = true;
    const std::string castle = Write(c);
    std::string expected = "[";
    for (int i = 0; i < 27; ++i) {
        expected += std::string(i == 0 ? "" : ",") + (i == 10 ? R"({"unlock":true})" : R"({"unlock":false})");
    }
    EXPECT_EQ(castle, expected + "]");
}

TEST(SaveFormat, MergesByPositionIntoTheCatalogueLength) {
    struct Case {
        const char* text;
        std::vector<bool> unlocked; // of a list of three
        size_t notes;
    };
    // Notes count values of the wrong kind, not gaps: the number 1 and the string "yes" give two,
    // while null, missing and unknown members give none. A bad entry does not stop the ones after
    // it.
    for (const Case& c : {
             Case{"", {false, false, false}, 0},
             Case{R"([{"unlock":true}])", {true, false, false}, 0}, // shorter: padded
             Case{R"([{},{"unlock":true},{},{"unlock":true},{"unlock":true}])",
                  {false, true, false},
                  0},                                                         // longer: cut
             Case{R"([null,{"unlock":true},null])", {false, true, false}, 0}, // null keeps the default
             Case{R"([{"unlock":true,"extra":3},{"other":1}])", {true, false, false}, 0}, // by member name
             Case{R"([{"unlock":1},"yes",{"unlock":true}])", {false, false, true}, 2},    // wrong kinds noted
         }) {
        SCOPED_TRACE(c.text);
        std::vector<SaveHero> list(3);
        save_format::MergeResult r = Merge(c.text, list);
        EXPECT_TRUE(r.readable);
        EXPECT_EQ(r.notes.size(), c.notes);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(list[i].unlock, c.unlocked[i]) << i;
        }
    }
    // 99999999999 is above the int maximum of 2147483647; the member beside it must still load.
    std::vector<SaveDataAchievement> a(1);
    EXPECT_TRUE(Merge(R"([{"currentNumber":7,"currentLevel":99999999999}])", a).readable);
    EXPECT_EQ(a[0].currentNumber, 7);
    EXPECT_EQ(a[0].currentLevel, 0); // past an int: noted, default kept
}

TEST(SaveFormat, TextThatIsNoArrayLeavesTheListAlone) {
    for (const char* text : {"[{\"unlock\":tru", "{\"unlock\":true}", "42", "not json"}) {
        SCOPED_TRACE(text);
        std::vector<SaveHero> list(2);
        // Set beforehand, so that a refused text which reset the list would show up. An object and
        // the number 42 are valid JSON and are refused all the same.
        list[1].unlock = true;
        save_format::MergeResult r = Merge(text, list);
        EXPECT_FALSE(r.readable);
        EXPECT_FALSE(r.problem.empty());
        EXPECT_FALSE(list[0].unlock);
        EXPECT_TRUE(list[1].unlock);
    }
}

} // namespace
} // namespace kast
