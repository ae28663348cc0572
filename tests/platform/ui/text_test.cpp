/*
 * Checks coloured text in three stages: markup cut into runs of one colour, runs wrapped into
 * measured lines, and lines drawn run by run. The parser cases form a table that feeds one
 * parameterized test, with white as the base colour. Layout and drawing use the null renderer,
 * whose fixed character width makes line breaks predictable and which records the strings drawn,
 * so no pixels are compared.
 */
#include "platform/render/null_renderer.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

const Color kWhite{1, 1, 1, 1};
const Color kGold = Color::Hex(0xFFBC01);
const Color kRed = Color::Hex(0xFF0000);

struct RichCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
};

class RichTextRuns : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextRuns, CutsTheTextIntoColourRuns) {
    const RichCase& c = GetParam();
    EXPECT_EQ(RichText::Parse(c.text, kWhite), c.runs);
}

// Only a readable colour tag is consumed; other tags stay as literal text, and so does the closing
// tag of a refused one. Closing returns to the enclosing colour, so in the nested case d is red
// again. Neighbouring runs of equal colour merge: white a and b become one run, ab.
INSTANTIATE_TEST_SUITE_P(
    RichText, RichTextRuns,
    ::testing::Values(
        RichCase{"plain", "COLLECT ALL GEMS", {{"COLLECT ALL GEMS", kWhite}}}, RichCase{"empty", "", {}},
        RichCase{"questBanner",
                 "<color=#FFBC01> LEVEL 03</color> COLLECT ALL GEMS",
                 {{" LEVEL 03", kGold}, {" COLLECT ALL GEMS", kWhite}}},
        RichCase{"nested",
                 "a<color=#FF0000>b<color=#FFBC01>c</color>d</color>e",
                 {{"a", kWhite}, {"b", kRed}, {"c", kGold}, {"d", kRed}, {"e", kWhite}}},
        RichCase{"unknownTag", "<b>bold</b> <color=red>x</color>", {{"<b>bold</b> ", kWhite}, {"x", kRed}}},
        RichCase{"unreadableColour", "<color=#12>x</color>", {{"<color=#12>x</color>", kWhite}}},
        RichCase{"strayClose", "x</color>y", {{"x</color>y", kWhite}}},
        RichCase{"unclosed", "go <color=#FF0000>on and on", {{"go ", kWhite}, {"on and on", kRed}}},
        RichCase{"sameColourJoins", "<color=#FFFFFF>a</color>b", {{"ab", kWhite}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, StripLeavesTheShownText) {
    EXPECT_EQ(RichText::Strip("<color=#FFBC01> LEVEL 03</color> COLLECT <i>"), " LEVEL 03 COLLECT <i>");
}

// The null renderer measures 0.6 em per character: at 10 px, 6 px each.
TEST(Text, WrapsAtSpacesKeepingColours) {
    NullRenderer r;
    Text t;
    t.text = "aaa <color=#FF0000>bbb ccc</color>\ndd";
    // "aaa bbb" is 7 characters, 42 px, and fits in 45; adding a space and "ccc" would need 66, so
    // "ccc" starts a new line.
    std::vector<Text::Line> lines = t.Layout(r, 10.0f, 45.0f);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].runs, (std::vector<TextRun>{{"aaa ", kWhite}, {"bbb", kRed}}));
    EXPECT_FLOAT_EQ(lines[0].width, 42.0f);
    EXPECT_EQ(lines[1].runs, (std::vector<TextRun>{{"ccc", kRed}})) << "the space at the break is dropped";
    EXPECT_EQ(lines[2].runs, (std::vector<TextRun>{{"dd", kWhite}}));

    EXPECT_EQ(t.Layout(r, 10.0f, 0.0f).size(), 2u) << "no width: only the line break breaks";
    // The long word has 21 characters, 126 px against 45, so the only break is at the space.
    t.text = "averyveryverylongword x";
    EXPECT_EQ(t.Layout(r, 10.0f, 45.0f).size(), 2u) << "a word wider than the box stays whole";
}

TEST(Text, DrawsEachColourRunInPlace) {
    NullRenderer r(720, 1280);
    test::UIWorld ui;
    auto* label = ui.AddWidget("txtQuestText", {0, 0}, {600, 100}).AddComponent<Text>();
    label->text = "<color=#FFBC01> LEVEL 03</color> COLLECT";
    label->shadowColor = Color{0, 0, 0, 0.5f};
    r.BeginFrame(Color{});
    ui.world.Render(r);
    // Shadow first, then the face; one draw per run each.
    EXPECT_EQ(r.FrameTexts(), (std::vector<std::string>{" LEVEL 03", " COLLECT", " LEVEL 03", " COLLECT"}));
}

} // namespace
} // namespace kast
