/*
 * Checks that skeleton JSON is read into the right bones, slots, skins and animations, and that
 * bad input yields null plus a message that says where the fault is. The good path loads the
 * figure fixture and compares chosen values. The bad path feeds small JSON strings to Parse, one
 * fault each, and looks for the place and the fault in the message. A last test sends a broken
 * file and an absent one through LoadFile, to show that the errors name the file there as well.
 */
#include "platform/anim/skeleton_data.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kast {
namespace {

// The fixture folder comes from a macro set by the build, so the tests do not depend on the
// working directory.
std::string Fixture(const std::string& name) {
    return std::string(KAST_TEST_FIXTURES) + "/anim/" + name;
}

TEST(SkeletonData, LoadsBonesSlotsSkinsAndAnimations) {
    // Starts out filled to prove that a successful load clears the message instead of leaving the
    // old one.
    std::string error = "stale";
    auto data = SkeletonData::LoadFile(Fixture("figure.json"), &error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(data->name, "figure");

    const BoneData* arm = data->FindBone("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->parent, data->BoneIndex("body"));
    EXPECT_FLOAT_EQ(arm->rotation, 90.0f);
    EXPECT_FLOAT_EQ(arm->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(arm->scaleY, 1.0f);
    // A bone without a parent holds -1; otherwise parent is an index into the same skeleton's
    // bones, as with the arm above.
    EXPECT_EQ(data->FindBone("root")->parent, -1);

    ASSERT_EQ(data->slots.size(), 4u);
    EXPECT_EQ(data->slots[0].name, "body"); // file order is draw order
    EXPECT_EQ(data->slots[3].name, "weapon");
    EXPECT_EQ(data->slots[3].attachment, "");
    // Slot colours are given in 8-bit steps, so half transparent is 128 / 255, about 0.502, and
    // not exactly 0.5.
    EXPECT_NEAR(data->FindSlot("hand")->color.a, 128.0f / 255.0f, 1e-6f);

    const ShapeAttachment* torso = data->DefaultSkin()->GetAttachment(data->SlotIndex("body"), "torso");
    ASSERT_NE(torso, nullptr);
    EXPECT_EQ(torso->type, ShapeAttachment::Type::Rect);
    EXPECT_FLOAT_EQ(torso->outlineWidth, 0.02f);
    // The same slot and attachment name gives a rectangle in the default skin and a polygon in
    // "red": a skin is looked up by both.
    EXPECT_EQ(data->FindSkin("red")->GetAttachment(data->SlotIndex("body"), "torso")->type,
              ShapeAttachment::Type::Polygon);
    EXPECT_EQ(data->FindSkin("missing"), nullptr);

    // Given duration, or the last key or event.
    EXPECT_FLOAT_EQ(data->FindAnimation("walk")->duration, 1.0f);
    EXPECT_FLOAT_EQ(data->FindAnimation("open")->duration, 0.5f);
    EXPECT_FLOAT_EQ(data->FindAnimation("attack")->duration, 0.4f);

    const auto& walkEvents = data->FindAnimation("walk")->events;
    // Stops the test on a wrong count, since the indexing below would read past the end of a
    // shorter list.
    ASSERT_EQ(walkEvents.size(), 3u);
    EXPECT_EQ(walkEvents[0].name, "start"); // sorted by time
    EXPECT_EQ(walkEvents[2].name, "end");
    // at() throws on an empty list, which GoogleTest reports as a failure of this test.
    const SkeletonEvent& hit = data->FindAnimation("attack")->events.at(0);
    EXPECT_EQ(hit.intValue, 3);
    EXPECT_FLOAT_EQ(hit.floatValue, 0.5f);
    EXPECT_EQ(hit.stringValue, "left");
}

// One faulty input and the two pieces of text its error must contain. Both are searched for
// separately, so the wording between them may change freely.
struct BrokenCase {
    const char* label;
    std::string json;
    const char* element; // must appear in the message
    const char* fault;   // and so must this
};

// Without this GoogleTest would describe a failing case by its raw bytes or fields; the label is
// enough to find it.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.label;
}

class SkeletonDataRejects : public testing::TestWithParam<BrokenCase> {};

TEST_P(SkeletonDataRejects, NamesTheFileAndTheElement) {
    const BrokenCase& c = GetParam();
    std::string error;
    // The path is only a label for the message here: the JSON comes from the string, and no such
    // file is needed.
    EXPECT_EQ(SkeletonData::Parse(c.json, "content/skeletons/bad.json", &error), nullptr);
    EXPECT_NE(error.find("content/skeletons/bad.json: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.element), std::string::npos) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
}

// A valid start that each broken case below builds on.
const std::string kBones = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}])";
// Both starts leave the outer object open. A case adds its own section and the closing brace, so
// using one of them alone would be a syntax error instead of the fault meant.
const std::string kSlots = kBones + R"(, "slots": [{"name": "hand", "bone": "arm"}])";

// List items are located by index, with the name added when there is one, as in bones[1] "arm";
// entries of an object are located by dotted keys, as in skins.default.hand.a. Parents must come
// before their children, so a "root" listed after "arm" still counts as unknown. For keys that run
// backwards, 0.5 then 0.2, the later item is blamed, hence rotate[1].
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, SkeletonDataRejects,
    testing::Values(
        BrokenCase{"syntax", R"({"bones": [{"name": "root"},]})", "not valid JSON", "line 1"},
        BrokenCase{"not an object", R"([1, 2])", "top level", "expected an object"},
        BrokenCase{"no bones", R"({"bones": []})", "bones", "at least one bone"},
        BrokenCase{"unknown parent", R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "torso"}]})",
                   "bones[1] \"arm\"", "unknown parent \"torso\""},
        BrokenCase{"parent after child",
                   R"({"bones": [{"name": "arm", "parent": "root"}, {"name": "root"}]})", "bones[0] \"arm\"",
                   "unknown parent \"root\""},
        BrokenCase{"duplicate bone", R"({"bones": [{"name": "root"}, {"name": "root"}]})",
                   "bones[1] \"root\"", "second bone"},
        BrokenCase{"wrong type", R"({"bones": [{"name": "root", "x": "1"}]})", "bones[0] \"root\"",
                   "\"x\" must be a number"},
        BrokenCase{"missing name", R"({"bones": [{"x": 1}]})", "bones[0]", "missing \"name\""},
        BrokenCase{"typo", R"({"bones": [{"name": "root", "rotaton": 5}]})", "bones[0] \"root\"",
                   "unknown key \"rotaton\""},
        BrokenCase{"unknown slot bone", kBones + R"(, "slots": [{"name": "hand", "bone": "leg"}]})",
                   "slots[0] \"hand\"", "unknown bone \"leg\""},
        BrokenCase{"bad colour", kBones + R"(, "slots": [{"name": "hand", "bone": "arm", "color": "red"}]})",
                   "slots[0] \"hand\"", "\"color\" must be a colour"},
        BrokenCase{"skin of unknown slot",
                   kSlots + R"(, "skins": {"default": {"foot": {"a": {"type": "circle", "radius": 1}}}}})",
                   "skins.default.foot", "unknown slot \"foot\""},
        BrokenCase{"unknown shape", kSlots + R"(, "skins": {"default": {"hand": {"a": {"type": "star"}}}}})",
                   "skins.default.hand.a", "unknown shape type \"star\""},
        BrokenCase{"polygon too short", kSlots + R"(, "skins": {"default": {"hand": {"a": {
                "type": "polygon", "points": [[0, 0], [1, 0]]}}}}})",
                   "skins.default.hand.a", "at least 3"},
        BrokenCase{"timeline of unknown bone",
                   kBones + R"(, "animations": {"walk": {"bones": {"leg": {"rotate": []}}}}})",
                   "animations.walk.bones.leg", "unknown bone \"leg\""},
        BrokenCase{"timeline of unknown slot",
                   kSlots + R"(, "animations": {"blink": {"slots": {"eyes": {}}}}})",
                   "animations.blink.slots.eyes", "unknown slot \"eyes\""},
        BrokenCase{"keys out of order", kBones + R"(, "animations": {"walk": {"bones": {"arm": {"rotate": [
                       {"time": 0.5, "value": 1}, {"time": 0.2, "value": 2}]}}}}})",
                   "animations.walk.bones.arm.rotate[1]", "back in time"},
        BrokenCase{"unknown curve", kBones + R"(, "animations": {"walk": {"bones": {"arm": {"rotate": [
                       {"time": 0, "value": 1, "curve": "bouncy"}]}}}}})",
                   "animations.walk.bones.arm.rotate[0]", "unknown curve \"bouncy\""},
        BrokenCase{
            "event after the end",
            kBones + R"(, "animations": {"hit": {"duration": 0.5, "events": [{"name": "x", "time": 0.8}]}}})",
            "animations.hit", "ends before its last key or event"},
        BrokenCase{"event int not whole",
                   kBones + R"(, "animations": {"hit": {"events": [{"name": "x", "time": 0, "int": 1.5}]}}})",
                   "animations.hit.events[0] \"x\"", "\"int\" must be a whole number"}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
        // Test names may hold only letters, digits and underscores, so "bad colour" becomes
        // "bad_colour". Labels must still differ after this change, because duplicate names are
        // refused.
        std::string name = info.param.label;
        for (char& ch : name) {
            // The cast matters: isalnum is undefined for negative values, which a plain char can
            // hold.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// The string is reused without being cleared, so the second failure has to write its own message
// over the first. Searching for the file name together with the fault keeps an old message from
// passing.
TEST(SkeletonData, RejectsBrokenAndMissingFilesByName) {
    std::string error;
    EXPECT_EQ(SkeletonData::LoadFile(Fixture("broken_parent.json"), &error), nullptr);
    EXPECT_NE(error.find("broken_parent.json: bones[1] \"arm\": unknown parent \"torso\""), std::string::npos)
        << error;

    EXPECT_EQ(SkeletonData::LoadFile(Fixture("no_such_skeleton.json"), &error), nullptr);
    EXPECT_NE(error.find("no_such_skeleton.json: cannot open"), std::string::npos) << error;
}

} // namespace
} // namespace kast
