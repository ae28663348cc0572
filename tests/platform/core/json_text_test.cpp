/*
 * Tries ParseJsonText on text that is malformed or past a limit, and on text that just fits, then
 * tries the helpers that measure and print values already in memory. A refusal must give a reason
 * and leave the output as it was.
 */
#include "platform/core/json_text.h"

#include <gtest/gtest.h>
#include <string>

namespace kast {
namespace {

using Json = nlohmann::ordered_json;

// Nested(2) gives "[[]]", so the argument is the number of levels.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// LongList(3) gives "[0,0,0]". A length below 1 still yields one entry.
std::string LongList(int length) {
    std::string s = "[0";
    for (int i = 1; i < length; ++i) {
        s += ",0";
    }
    return s + "]";
}

TEST(JsonText, RefusesWhatWouldHurtWithAReasonAndLeavesTheValueAlone) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // 65 levels are one past the limit, and the next test accepts 64. The long string has 2^21
    // characters.
    const Case cases[] = {
        {R"({"x": 1e400})", "out of range"},
        {R"([-1e400])", "out of range"},
        {Nested(50000), "nest deeper than 64"},
        {Nested(65), "nest deeper than 64"},
        {LongList(30000),
         "more than 20000 entries"},
        {"\"" + std::string(2u << 20, 'a') + "\"", "longer than"},
        {R"({"a": tru})", "line 1, column"},
        {"{\n  \"a\": 1,\n}", "line 3"},
        {"", "line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Filled beforehand, so that a failed parse which cleared or half-wrote it would show.
        Json out = {{"kept", true}};
        std::string error;
        EXPECT_FALSE(ParseJsonText(c.text, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(out, Json({{"kept", true}}));
    }
}

TEST(JsonText, ReadsWhatFitsTheLimits) {
    Json out;
    std::string error;
    ASSERT_TRUE(ParseJsonText(Nested(64), out, error)) << error;
    ASSERT_TRUE(ParseJsonText(R"({"b": [1, 2.5, "x", null, true], "a": 1e300})", out, error)) << error;
    EXPECT_EQ(out.begin().key(), "b"); // member order kept
    EXPECT_EQ(out["a"].get<double>(), 1e300);

    JsonLimits tight;
    // Only containers count as levels: "[[1]]" has depth 2, the number adding nothing.
    tight.depth = 2;
    EXPECT_FALSE(ParseJsonText("[[[1]]]", out, error, tight));
    EXPECT_TRUE(ParseJsonText("[[1]]", out, error, tight));
}

TEST(JsonText, ExcerptsStayShortAndSafeOnValuesOfAnyDepth) {
    Json deep = 1;
    for (int i = 0; i < 100000; ++i) {
        deep = Json::array({std::move(deep)});
    }
    EXPECT_FALSE(JsonDepthWithin(deep, 64));
    EXPECT_EQ(JsonExcerpt(deep), "[[[[...]]]]");

    Json wide = Json::array();
    for (int i = 0; i < 1000; ++i) {
        wide.push_back(i);
    }
    const std::string excerpt = JsonExcerpt(wide, 20);
    // The limit of 20 is not exact, so there is room for an ending after the cut.
    EXPECT_LE(excerpt.size(), 30u);
    EXPECT_EQ(excerpt.rfind("[0,1,2,", 0), 0u);
    // The byte FF is not valid UTF-8 and comes out as the three bytes of U+FFFD.
    EXPECT_EQ(JsonExcerpt(Json("a\xff")), "\"a\xEF\xBF\xBD\""); // a broken text is shown, not thrown
    // The object is one level and the two arrays make three, so 3 is enough and 2 is not.
    EXPECT_TRUE(JsonDepthWithin(Json::parse(R"({"a": [[1]]})"), 3));
    EXPECT_FALSE(JsonDepthWithin(Json::parse(R"({"a": [[1]]})"), 2));
}

} // namespace
} // namespace kast
