/*
 * Checks the order in which a World calls component hooks, when creation, activation, destruction
 * and scene loads take effect, and how transforms combine through parents. Recorder writes each
 * hook to the shared list g_calls, and a test compares that list with the exact sequence it
 * expects. Tests clear the list between steps, so each comparison covers just the calls made since
 * then. Frame lengths are picked against a fixed step of 0.02 s to decide whether FixedUpdate
 * appears.
 */
#include "platform/core/time.h"
#include "platform/core/world.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

// Shared by the recorders of all objects, so that calls from different objects land in one
// sequence. SetUp empties it, as it outlives each test.
std::vector<std::string> g_calls;

// Records every hook it receives as "name:Hook".
class Recorder : public Component {
public:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update(float) override { Log("Update"); }
    void LateUpdate(float) override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* hook) { g_calls.push_back(gameObject().name + ":" + hook); }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    World world;
};

TEST_F(WorldTest, LifecycleRunsInFrameOrder) {
    SceneObject& a = world.CreateObject("a");
    a.AddComponent<Recorder>();
    // Outside a batch, AddComponent itself runs Awake and OnEnable on an active object. Start
    // waits for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    g_calls.clear();

    world.Frame(0.02f); // exactly one fixed step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    g_calls.clear();

    world.Frame(0.005f); // no fixed step this frame
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Update", "a:LateUpdate"}));
    g_calls.clear();

    world.Destroy(a);
    EXPECT_TRUE(a.IsAlive()); // gone only at the end of the frame
    world.Frame(0.005f);
    // The doomed object still gets this frame's Update and LateUpdate, and its leaving hooks come
    // after them. The two short frames add up to 0.01 s, too little for another fixed step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(WorldTest, FixedStepsFollowGameTime) {
    SceneObject& a = world.CreateObject("a");
    a.AddComponent<Recorder>();
    g_calls.clear();
    for (int i = 0; i < 60; ++i) {
        world.Frame(1.0f / 60.0f);
    }
    // 60 frames of 1/60 s make 1 s of game time, and 1 / 0.02 = 50 steps. Fixed steps are
    // therefore fewer than frames here.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a:FixedUpdate"), 50);
    // At time scale 0 a frame still runs but game time stands still, so no fixed step comes due.
    Time::timeScale = 0.0f;
    g_calls.clear();
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a:FixedUpdate"), 0);
}

TEST_F(WorldTest, BatchWakesObjectsAfterWholeTemplateExists) {
    world.BeginBatch();
    SceneObject& parent = world.CreateObject("p");
    parent.AddComponent<Recorder>();
    SceneObject& child = world.CreateObject("c", &parent.transform);
    child.AddComponent<Recorder>();
    SceneObject& off = world.CreateObject("off", &parent.transform);
    // Switched off before it gets its component, so that EndBatch has no reason to wake it.
    off.SetActive(false);
    off.AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    world.EndBatch();
    // The parent wakes fully, Awake and then OnEnable, before the child's Awake. Nothing is logged
    // for the inactive object.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));

    // An inactive object wakes on its first activation; its Start comes before its first Update.
    g_calls.clear();
    off.SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"off:Awake", "off:OnEnable"}));
}

TEST_F(WorldTest, ActivationReachesTheSubtree) {
    SceneObject& parent = world.CreateObject("p");
    SceneObject& child = world.CreateObject("c", &parent.transform);
    child.AddComponent<Recorder>();
    world.Frame(0.01f);
    g_calls.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag stays set while its parent is off. That is why turning the parent on
    // again is enough to bring it back.
    EXPECT_TRUE(child.activeSelf());
    world.Frame(0.02f);
    // The frame is long enough for a fixed step, yet a disabled component gets neither that nor an
    // update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:OnDisable"}));

    g_calls.clear();
    parent.SetActive(true);
    world.Frame(0.005f);
    // Awake and Start are not repeated on a second activation. The frames so far add up to 0.035
    // s: the step at 0.02 s fell in the disabled frame and the one at 0.04 s is not reached, so
    // FixedUpdate is missing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:OnEnable", "c:Update", "c:LateUpdate"}));
}

// A recorder that does something of its own in Update.
class Actor : public Recorder {
public:
    void Update(float dt) override {
        Recorder::Update(dt);
        // Runs after the Update entry is logged, so hooks that the action sets off appear behind
        // it in the list. An empty action is skipped.
        if (act) {
            act();
        }
    }
    std::function<void()> act;
};

// Only enabled components on active objects are walked each frame, yet they keep creation order:
// one enabled by an earlier one's Update updates in that same frame, one enabled by a later one's
// waits for the next, and one woken from an inactive object starts before it updates.
TEST_F(WorldTest, ComponentsComingAndGoingKeepCreationOrder) {
    auto frame = [&] {
        g_calls.clear();
        world.Frame(0.005f);
        // At 0.005 s a frame, a fixed step comes due every few frames. Dropping those entries
        // keeps the expected lists independent of how many frames ran before.
        std::erase_if(g_calls, [](const std::string& call) { return call.ends_with(":FixedUpdate"); });
        return g_calls;
    };
    Actor* a = world.CreateObject("a").AddComponent<Actor>();
    Actor* b = world.CreateObject("b").AddComponent<Actor>();
    Actor* c = world.CreateObject("c").AddComponent<Actor>();
    SceneObject& off = world.CreateObject("off");
    off.SetActive(false);
    off.AddComponent<Recorder>();
    // Uses up the Start calls of a, b and c, so they do not show in the lists below.
    frame();
    b->SetEnabled(false);
    c->SetEnabled(false);
    // Its list is ignored: the next call clears the OnDisable entries just logged, and this one
    // settles the walk with only a left in it.
    frame();

    a->act = [&] { c->SetEnabled(true); };
    c->act = [&] { b->SetEnabled(true); };
    // The walk is at a when c is enabled, so c is still ahead and updates. It is at c when b is
    // enabled, so b's place has passed. LateUpdate is a new walk and takes all three in creation
    // order.
    EXPECT_EQ(frame(), (std::vector<std::string>{"a:Update", "c:OnEnable", "c:Update", "b:OnEnable",
                                                 "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));

    a->act = [&] { off.SetActive(true); };
    c->act = nullptr;
    // The object wakes at once inside a's Update but has not started, so it gets neither Update
    // nor LateUpdate in this frame.
    EXPECT_EQ(frame(),
              (std::vector<std::string>{"a:Update", "off:Awake", "off:OnEnable", "b:Update", "c:Update",
                                        "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));
    a->act = nullptr;
    // The pending Start runs before the first Update of the frame, even though its object was
    // created last.
    EXPECT_EQ(frame(),
              (std::vector<std::string>{"off:Start", "a:Update", "b:Update", "c:Update", "off:Update",
                                        "a:LateUpdate", "b:LateUpdate", "c:LateUpdate", "off:LateUpdate"}));

    // Gone mid-walk: not visited.
    a->act = [&] { c->SetEnabled(false); };
    EXPECT_EQ(frame(), (std::vector<std::string>{"a:Update", "c:OnDisable", "b:Update", "off:Update",
                                                 "a:LateUpdate", "b:LateUpdate", "off:LateUpdate"}));
}

TEST_F(WorldTest, DestroyTakesChildrenAndClearsRefs) {
    SceneObject& parent = world.CreateObject("p");
    SceneObject& child = world.CreateObject("c", &parent.transform);
    auto* rec = child.AddComponent<Recorder>();
    // Refs are used because plain pointers could not be tested once their objects are gone. Both
    // must read as empty after the destruction, for the object and for its component.
    Ref<SceneObject> childRef(&child);
    Ref<Recorder> recRef(rec);
    world.Destroy(parent);
    world.Frame(0.01f);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(world.Find("c"), nullptr);
    EXPECT_TRUE(world.objects().empty());
}

TEST_F(WorldTest, SceneLoadKeepsOnlyPersistentObjects) {
    // The callback fills the scene when it is loaded; registering it creates nothing yet.
    world.RegisterScene("Next", [](World& w) { w.CreateObject("fresh"); });
    SceneObject& keep = world.CreateObject("keep");
    // Marks the object to survive the load. The object named "gone" has no such mark and serves as
    // the contrast.
    world.DontDestroyOnLoad(keep);
    Ref<SceneObject> gone(&world.CreateObject("gone"));
    world.LoadScene("Next");
    EXPECT_TRUE(gone); // takes effect at the end of the frame
    world.Frame(0.01f);
    EXPECT_FALSE(gone);
    EXPECT_NE(world.Find("keep"), nullptr);
    EXPECT_NE(world.Find("fresh"), nullptr);
    EXPECT_EQ(world.activeScene(), "Next");
}

TEST_F(WorldTest, FindSeesOnlyActiveObjects) {
    SceneObject& a = world.CreateObject("hero");
    a.tag = "BodyPlayer";
    EXPECT_EQ(world.Find("hero"), &a);
    EXPECT_EQ(world.FindWithTag("BodyPlayer"), &a);
    a.SetActive(false);
    EXPECT_EQ(world.Find("hero"), nullptr);
    EXPECT_EQ(world.FindWithTag("BodyPlayer"), nullptr);
}

TEST(Transform, WorldPoseThroughParents) {
    World world;
    SceneObject& parent = world.CreateObject("p");
    SceneObject& child = world.CreateObject("c", &parent.transform);
    parent.transform.SetLocalPosition({1, 2});
    parent.transform.SetLocalRotation(90);
    parent.transform.SetLocalScale({2, 2});
    child.transform.SetLocalPosition({1, 0});
    Vec2 p = child.transform.position();
    // The child's (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then moved by
    // the parent's (1, 2) to (1, 4).
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ(child.transform.lossyScale().x, 2.0f);

    // SetPosition takes a world position, so the parent's move, turn and scale must be undone to
    // find the local one. Reading it back checks that round trip.
    child.transform.SetPosition({3, 3});
    EXPECT_NEAR(child.transform.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(child.transform.position().y, 3.0f, 1e-5f);

    // Re-parenting keeps the world pose.
    child.transform.SetParent(nullptr);
    // Without a parent, local and world position are the same, so the local value must now be the
    // old world position.
    EXPECT_NEAR(child.transform.localPosition().x, 3.0f, 1e-5f);
    EXPECT_EQ(parent.transform.childCount(), 0);
}

// Moves reach every descendant, whether or not it was looked at in between, and one that joins
// a parent whose children have not been looked at since it last moved.
TEST(Transform, MovesReachDescendantsLookedAtOrNot) {
    World world;
    SceneObject& top = world.CreateObject("top");
    SceneObject& middle = world.CreateObject("middle", &top.transform);
    SceneObject& low = world.CreateObject("low", &middle.transform);
    SceneObject& late = world.CreateObject("late");
    late.transform.SetLocalPosition({0, 1});
    EXPECT_EQ(low.transform.position(), (Vec2{0, 0}));
    for (int move = 1; move <= 3; ++move) {
        // Three moves without a read in between: a descendant that is already out of date must
        // still end at the last one, not at the first.
        top.transform.SetPosition({static_cast<float>(move), 0});
    }
    EXPECT_EQ(low.transform.position(), (Vec2{3, 0}));

    top.transform.SetPosition({5, 0}); // nothing below looked at since
    EXPECT_EQ(late.transform.position(), (Vec2{0, 1}));
    // With false the local position (0, 1) is kept, not the world pose. Under a parent at (7, 0)
    // that gives (7, 1); keeping the world pose here would have led to (2, 1).
    late.transform.SetParent(&middle.transform, false);
    top.transform.SetPosition({7, 0});
    EXPECT_EQ(late.transform.position(), (Vec2{7, 1}));
    EXPECT_EQ(low.transform.position(), (Vec2{7, 0}));
    // Physics sets poses through a call of its own, which has to reach the descendants just as
    // SetPosition does.
    top.transform.SetWorldPoseFromPhysics({9, 0}, 0.0f);
    EXPECT_EQ(late.transform.position(), (Vec2{9, 1}));
}

} // namespace
} // namespace kast
