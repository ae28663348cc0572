/*
 * Offers the content layer levels with values of the wrong kind, too large, too many or too deeply
 * nested, and checks that each is turned down with an error that points at the cause. Most cases
 * go through Refusal, which builds the JSON in a world and confirms that no object stays behind.
 * The last test goes through real files and Content::Instantiate instead, for which it moves the
 * content root and puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/content.h"
#include "platform/content/content_limits.h"
#include "platform/content/engine_components.h"

namespace kast {
namespace {

// Content past what the engine takes is refused at the edge, naming the file, the object and the
// field, and leaves nothing in the world: no exception, no assertion in physics, no overflow.
class ContentLimitsTest : public ::testing::Test {
protected:
    // Component types have to be registered before any build, as the JSON names them by text. This
    // runs again for each test, so repeated registration must be harmless.
    void SetUp() override { RegisterEngineComponents(); }

    // Builds `json` as the file "levels/test.json"; the first error, or an empty one.
    ContentError Refusal(const Json& json) {
        ContentErrors errors;
        // Compared with the count after the build, so the check also holds when the world already
        // has objects in it.
        const size_t before = world.objects().size();
        SceneObject* built = Content::Build(world, json, "levels/test.json", nullptr, &errors);
        EXPECT_EQ(world.objects().size(), before);
        // Content that gets built is itself the failure. The empty error returned then fails the
        // caller's field check as well, and the text is cut at 200 characters because some inputs
        // are huge.
        if (built != nullptr || errors.empty()) {
            ADD_FAILURE() << "accepted: " << json.dump().substr(0, 200);
            return {};
        }
        EXPECT_EQ(errors[0].file, "levels/test.json");
        // Only the first error is handed back; any later ones are not looked at.
        return errors[0];
    }

    World world;
};

// Joins the text as it stands, so the argument must be one well-formed JSON object. The component
// ends up at children[0].components[0] of the object "Root/Thing", a path the later tests use to
// put in values too large to write out.
Json WithComponent(const std::string& component) {
    return Json::parse(R"({ "name": "Root", "children": [{ "name": "Thing", "components": [)" + component + "] }] }");
}

TEST_F(ContentLimitsTest, WrongKindsAndHugeNumbersAreRefusedByField) {
    struct Case {
        std::string json;
        const char* object;
        // A component's field is written as type and member, with an index for one item of a list,
        // as in EdgeCollider2D.points[1]. An object's own field is the bare name.
        const char* field;
    };
    // An object whose name cannot be read appears as "Object" in the path. The numbers fail in
    // different ways: 1e308 fits a double but not a float, 1e5 fits both but is past the limit for
    // a position, and 18446744073709551615 is 2^64 - 1, too big for a signed 64-bit integer.
    const Case cases[] = {
        {R"({ "name": 5 })", "Object", "name"},
        {R"({ "name": "Root", "children": [{ "name": ["x"], "tag": "a" }] })", "Root/Object", "name"},
        {R"({ "name": "Root", "components": [{ "type": 7 }] })", "Root", "components"},
        {R"({ "name": "Root", "components": [3] })", "Root", "components"},
        {R"({ "name": "Root", "position": [1e308, 0] })", "Root", "position"},
        {R"({ "name": "Root", "position": [1e5, 0] })", "Root", "position"},
        {R"({ "name": "Root", "rotation": 1e308 })", "Root", "rotation"},
        {R"({ "name": "Root", "scale": [1e30, 1] })", "Root", "scale"},
        {R"({ "name": "Root", "layer": 1e308 })", "Root", "layer"},
        {R"({ "name": "Root", "layer": 32 })", "Root", "layer"},
        {R"({ "name": "Root", "layer": 18446744073709551615 })", "Root", "layer"},
        {WithComponent(R"({ "type": "BoxCollider2D", "size": [1e30, 1] })").dump(), "Root/Thing", "BoxCollider2D.size"},
        {WithComponent(R"({ "type": "CircleCollider2D", "radius": 1e30 })").dump(), "Root/Thing",
         "CircleCollider2D.radius"},
        {WithComponent(R"({ "type": "RigidBody2D", "mass": 1e300 })").dump(), "Root/Thing", "RigidBody2D.mass"},
        {WithComponent(R"({ "type": "Camera", "orthographicSize": 0 })").dump(), "Root/Thing",
         "Camera.orthographicSize"},
        {WithComponent(R"({ "type": "ParticleEffect", "maxParticles": 100000000 })").dump(), "Root/Thing",
         "ParticleEffect.maxParticles"},
        {WithComponent(R"({ "type": "EdgeCollider2D", "points": [[0, 0], [1e9, 1]] })").dump(), "Root/Thing",
         "EdgeCollider2D.points[1]"},
        {WithComponent(R"({ "type": "BoxCollider2D", "isTrigger": 1e300 })").dump(), "Root/Thing",
         "BoxCollider2D.isTrigger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const ContentError e = Refusal(Json::parse(c.json));
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix and the reported path may carry on after it.
        EXPECT_EQ(e.object.rfind(c.object, 0), 0u) << e.ToString();
        EXPECT_EQ(e.field, c.field) << e.ToString();
    }
}

TEST_F(ContentLimitsTest, SizesAndCountsThatWouldStallPlayAreRefused) {
    // An outline of thousands of points would be cut into a thousand pieces stepped every frame.
    Json outline = Json::array();
    // Spreads 3000 distinct points evenly round a circle of radius 1, so each coordinate is small
    // and only the count can be at fault.
    for (int i = 0; i < 3000; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 3000.0f;
        outline.push_back({std::cos(a), std::sin(a)});
    }
    Json polygon = WithComponent(R"({ "type": "PolygonCollider2D" })");
    polygon["children"][0]["components"][0]["points"] = outline;
    EXPECT_EQ(Refusal(polygon).field, "PolygonCollider2D.points");

    // Objects inside one another, deeper than any layout.
    Json deep = {{"name", "Leaf"}};
    // Each pass wraps the tree so far in one more box, giving 31 levels with the leaf.
    for (int i = 0; i < 30; ++i) {
        deep = {{"name", "Box"}, {"children", Json::array({deep})}};
    }
    EXPECT_EQ(Refusal(deep).field, "children");

    // Each scale in range, but together far past what drawing takes.
    Json tall = {{"name", "Leaf"}, {"scale", {100, 100}}};
    // Three boxes around the leaf, each scaled by 100, multiply to 100^4, or 1e8.
    for (int i = 0; i < 3; ++i) {
        tall = {{"name", "Box"}, {"scale", {100, 100}}, {"children", Json::array({tall})}};
    }
    EXPECT_EQ(Refusal(tall).field, "scale");

    // A pile of moving bodies costs Box2D the square of their number each step.
    Json pile = {{"name", "Pile"}, {"children", Json::array()}};
    // The <= makes one body more than the limit. Taking one away further down leaves exactly the
    // limit, which must be accepted, so both sides of the edge are covered.
    for (int i = 0; i <= ContentLimits::kMovingBodies; ++i) {
        pile["children"].push_back(Json::parse(R"({ "name": "Enemy", "components": [
            { "type": "RigidBody2D" }, { "type": "BoxCollider2D", "size": [0.3, 0.1] }] })"));
    }
    EXPECT_EQ(Refusal(pile).field, "RigidBody2D");
    pile["children"].erase(0);
    ContentErrors errors;
    // Built directly, since Refusal would report an accepted level as a failure.
    SceneObject* allowed = Content::Build(world, pile, "levels/test.json", nullptr, &errors);
    EXPECT_NE(allowed, nullptr);

    Json crowd = {{"name", "Crowd"}, {"children", Json::array()}};
    // With the root counted, this is one object over the limit.
    for (int i = 0; i < ContentLimits::kObjects; ++i) {
        crowd["children"].push_back({{"name", "One"}});
    }
    // The number is spelt out here, so it has to change together with the one in the message.
    EXPECT_NE(Refusal(crowd).message.find("more than 20000 objects"), std::string::npos);
}

TEST_F(ContentLimitsTest, ValuesOfAnyDepthAreRefusedWithoutWalkingThem) {
    Json deep = 1;
    for (int i = 0; i < 50000; ++i) {
        // Moving the value keeps each pass from copying everything nested so far.
        deep = Json::array({std::move(deep)});
    }
    Json field = WithComponent(R"({ "type": "BoxCollider2D" })");
    field["children"][0]["components"][0]["size"] = std::move(deep); // a copy would recurse
    EXPECT_NE(Refusal(field).message.find("nest deeper"), std::string::npos);

    // Within the depth a file may have, the message shows a short excerpt of the value.
    Json nested = 1;
    // Fifty levels stay within the depth limit, so the refusal now comes from the field, which
    // cannot take such a value.
    for (int i = 0; i < 50; ++i) {
        nested = Json::array({std::move(nested)});
    }
    field["children"][0]["components"][0]["size"] = nested;
    const ContentError e = Refusal(field);
    EXPECT_EQ(e.field, "BoxCollider2D.size");
    // Written out in full the value alone takes 101 characters, 50 brackets on either side of the
    // 1.
    EXPECT_LT(e.message.size(), 120u) << e.message;
}

// Files are read with the same limits: the text never reaches the builder.
TEST_F(ContentLimitsTest, FilesPastTheLimitsAreRefusedWhenRead) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "kast-content-limits";
    std::filesystem::create_directories(root / "prefabs");
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(root / "prefabs" / (name + ".json")) << text;
    };
    write("huge_number", R"({ "name": "Pin", "position": [1e400, 0] })");
    // The brackets balance, so this is valid JSON and only its depth can be refused.
    write("deep", std::string(50000, '[') + std::string(50000, ']'));
    // A folder with a prefab's file name: the path exists but holds no text to read.
    std::filesystem::create_directories(root / "prefabs" / "folder.json");
    Content::SetRoot(root.string());
    for (const char* prefab : {"huge_number", "deep", "folder"}) {
        SCOPED_TRACE(prefab);
        ContentErrors errors;
        EXPECT_EQ(Content::Instantiate(world, prefab, {}, nullptr, &errors), nullptr);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, std::string("prefabs/") + prefab + ".json");
    }
    // The root is shared by the whole process, so it must point at the real content again before
    // later tests load anything.
    Content::SetRoot(KAST_CONTENT_DIR);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace kast
