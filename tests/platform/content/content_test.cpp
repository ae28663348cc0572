/*
 * Loads prefabs and a scene from the fixture folder and checks the objects, fields and references
 * that come out, then errors, cloning and calls by name. TestGadget is the probe: it describes its
 * fields and methods to the content system and notes what happened to it. ContentTest registers
 * the gadget and sets the content root before each test. The expected numbers mirror the fixture
 * files, so the two have to change together.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/content/content.h"
#include "platform/core/type_registry.h"

namespace kast {
namespace {

// A component with one field of each kind content can set.
class TestGadget : public Component {
public:
    enum class MODE { SLOW, FAST };
    // Listed in the same order as the enumerators, so that position and value agree: SLOW is 0 and
    // FAST is 1.
    static constexpr std::array<const char*, 2> kModeNames{"SLOW", "FAST"};

    int count = 1;
    // The defaults are part of the tests: the lamp sets no speed, and 1.5 must still be there
    // after loading.
    float speed = 1.5f;
    bool on = true;
    std::string label;
    Vec2 offset;
    Color glow;
    MODE mode = MODE::SLOW;
    Ref<TestGadget> target;
    std::vector<Ref<SceneObject>> others;
    // This and the two members after it are left out of Describe, as they record what was called
    // and seen and are not content.
    int calls = 0;
    int lastArg = 0;
    bool awakeSawTarget = false;

    // The names given here are the keys used in the files and also appear in errors, as in
    // TestGadget.count. A key that is not described, such as the misspelt cuont, is an error.
    void Describe(Fields& f) override {
        f("count", count);
        f("speed", speed);
        f("on", on);
        f("label", label);
        f("offset", offset);
        f("glow", glow);
        f("mode", mode, kModeNames);
        f("target", target);
        f("others", others);
    }
    // Takes note at the moment of waking. Looking at the target after loading could not show
    // whether it was set before or after Awake.
    void Awake() override { awakeSawTarget = static_cast<bool>(target); }
    void Ping() { ++calls; }
    void PingWith(int v) { lastArg = v; }
    // Static because it lists methods of the type, without needing an object. Each entry pairs the
    // name a message uses with the method to run.
    template <class M> static void DescribeMethods(M& m) {
        m("Ping", &TestGadget::Ping);
        m("PingWith", &TestGadget::PingWith);
    }
};

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Register<TestGadget>("TestGadget");
        Content::SetRoot(std::string(KAST_TEST_FIXTURES) + "/content");
    }
    // The root outlives the test, so it goes back to the real content for whatever runs next in
    // the process.
    void TearDown() override { Content::SetRoot(KAST_CONTENT_DIR); }
    World world;
};

TEST_F(ContentTest, TemplateBuildsWithFieldsAndReferences) {
    SceneObject* lamp = Content::Instantiate(world, "lamp", {2, 3});
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->tag, "Chan");
    EXPECT_EQ(lamp->transform.position(), Vec2(2, 3));
    auto* g = lamp->GetComponent<TestGadget>();
    EXPECT_EQ(g->count, 2);
    EXPECT_EQ(g->mode, TestGadget::MODE::FAST);
    // Colour channels are held from 0 to 1, so a green of 128 out of 255 reads as about 0.502.
    EXPECT_FLOAT_EQ(g->glow.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(g->speed, 1.5f); // absent keys keep their defaults
    ASSERT_TRUE(g->target);
    EXPECT_EQ(g->target->label, "bulb");
    EXPECT_TRUE(g->awakeSawTarget); // references are set before anything wakes
    Vec2 bulb = g->target->transform().position();
    // The position is in world space: the lamp stands at y = 3 and its bulb 0.5 above it.
    EXPECT_FLOAT_EQ(bulb.y, 3.5f);
}

TEST_F(ContentTest, NestedTemplatesScopeIdsAndTakeOverrides) {
    SceneObject* shelf = Content::Instantiate(world, "shelf", {0, 0});
    ASSERT_NE(shelf, nullptr);
    auto* g = shelf->GetComponent<TestGadget>();
    ASSERT_TRUE(g->target);
    // The shelf's reference reaches into a nested lamp. The left lamp is at (-1, 0) and its bulb
    // 0.5 higher, which gives (-1, 0.5).
    EXPECT_EQ(g->target->transform().position(), Vec2(-1, 0.5f));
    ASSERT_EQ(g->others.size(), 2u);
    EXPECT_EQ(g->others[0]->transform.position(), Vec2(-1, 0));

    SceneObject* left = g->others[0];
    SceneObject* right = g->others[1];
    // Only the left lamp overrides the count; the right one keeps the 2 from the lamp template.
    EXPECT_EQ(left->GetComponent<TestGadget>()->count, 5);
    EXPECT_EQ(right->GetComponent<TestGadget>()->count, 2);
    // Each lamp's own reference points at its own bulb.
    EXPECT_EQ(&left->GetComponent<TestGadget>()->target->gameObject().transform.parent()->gameObject(), left);
    // The override reaches a part inside the nested template. Find must return the bulb even
    // though it is switched off.
    EXPECT_FALSE(right->transform.Find("Bulb")->gameObject().activeSelf());
}

// A template may name its own root; each copy's parts then point at their own copy.
TEST_F(ContentTest, TemplateRootIdResolvesWithinEachCopy) {
    SceneObject* belfry = Content::Instantiate(world, "belfry", {0, 0});
    ASSERT_NE(belfry, nullptr);
    ASSERT_EQ(belfry->transform.childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SceneObject& bell = belfry->transform.GetChild(i)->gameObject();
        auto* clapper = bell.transform.Find("Clapper")->gameObject().GetComponent<TestGadget>();
        ASSERT_TRUE(clapper->target);
        // Compares addresses, since the two bells are copies and would look alike by value. An id
        // looked up across the whole belfry could send both clappers to the same bell.
        EXPECT_EQ(&clapper->target->gameObject(), &bell);
    }
}

TEST_F(ContentTest, ErrorsNameFileObjectAndFieldAndLeaveNothingBehind) {
    struct Case {
        const char* prefab;
        const char* file;
        const char* object;
        const char* field;
    };
    // The first three fail inside an object, and bad_field does so in a nested one. The last two
    // have no object to name, and an empty prefix matches whatever path is reported.
    const Case cases[] = {
        {"bad_field", "prefabs/bad_field.json", "Broken/Inner", "TestGadget.count"},
        {"typo", "prefabs/typo.json", "Typo", "TestGadget.cuont"},
        {"dangling", "prefabs/dangling.json", "Dangling", "TestGadget.target"},
        {"not_json", "prefabs/not_json.json", "", "prefab"},
        {"missing", "prefabs/missing.json", "", "prefab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        ContentErrors errors;
        size_t before = world.objects().size();
        EXPECT_EQ(Content::Instantiate(world, c.prefab, {}, nullptr, &errors), nullptr);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, c.file);
        EXPECT_EQ(errors[0].object.rfind(c.object, 0), 0u) << errors[0].ToString();
        EXPECT_EQ(errors[0].field, c.field) << errors[0].ToString();
        // Equal counts show that objects made before the error was met were removed again.
        EXPECT_EQ(world.objects().size(), before);
    }
}

TEST_F(ContentTest, CloneCopiesFieldsAndRemapsInnerReferences) {
    SceneObject* lamp = Content::Instantiate(world, "lamp", {0, 0});
    SceneObject& outside = world.CreateObject("outside");
    auto* og = outside.AddComponent<TestGadget>();
    // Points at an object that is not part of the lamp, to contrast with the target, which is.
    lamp->GetComponent<TestGadget>()->others = {Ref<SceneObject>(&outside)};
    // Changed after loading, so a clone made by reading the template again would not have this
    // text.
    lamp->GetComponent<TestGadget>()->label = "changed at run time";
    (void)og;

    SceneObject* copy = Content::Clone(*lamp, {4, 0});
    ASSERT_NE(copy, nullptr);
    auto* cg = copy->GetComponent<TestGadget>();
    EXPECT_EQ(cg->label, "changed at run time");
    EXPECT_EQ(copy->transform.position(), Vec2(4, 0));
    ASSERT_TRUE(cg->target);
    EXPECT_TRUE(cg->target->transform().IsChildOf(copy->transform)); // inner: the copy's own bulb
    ASSERT_EQ(cg->others.size(), 1u);
    EXPECT_EQ(cg->others[0].Get(), &outside); // outer: the same object
}

TEST_F(ContentTest, MethodsAreCalledByName) {
    SceneObject* lamp = Content::Instantiate(world, "lamp", {0, 0});
    // The result is the number of methods called. The bulb below the lamp has a gadget too, so 1
    // shows that the message stays on the object it was sent to.
    EXPECT_EQ(lamp->SendMessage("Ping"), 1);
    // The argument travels as text and is turned into the int the method takes, so "7" arrives as
    // 7.
    EXPECT_EQ(lamp->SendMessage("PingWith", "7"), 1);
    EXPECT_EQ(lamp->SendMessage("Nothing"), 0);
    EXPECT_EQ(lamp->GetComponent<TestGadget>()->calls, 1);
    EXPECT_EQ(lamp->GetComponent<TestGadget>()->lastArg, 7);
}

TEST_F(ContentTest, SceneFilesLoadThroughTheWorld) {
    // The world needs the loader before it is asked for a scene by name.
    Content::InstallSceneLoader(world);
    world.LoadScene("Tiny");
    // The scene is looked at only after a frame has run.
    world.Frame(0.01f);
    EXPECT_EQ(world.activeScene(), "Tiny");
    EXPECT_NE(world.Find("Shelf"), nullptr);
    EXPECT_NE(world.Find("Loose"), nullptr);
    EXPECT_FALSE(Content::LoadScene(world, "NoSuchScene"));
}

} // namespace
} // namespace kast
