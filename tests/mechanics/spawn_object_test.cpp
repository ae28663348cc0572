/*
 * Exercises heaps of particles laid by SpawnObject before play and the behaviour of those heaps
 * once frames run. Most cases get a container from Container(), which sets totalGems first,
 * because FillAtDesignTime() reads the request when it is called. The filled particles are then
 * inspected through gGems, or the world is stepped to see sounds, limits and timers. The last test
 * fills through LevelAuthoring with explicit seeds and compares positions between separate
 * harnesses.
 */
#include "mechanics/gas_controller.h"
#include "mechanics/level_authoring.h"
#include "mechanics/spawn_object.h"
#include "mech_rig.h"
#include "platform/core/random.h"

namespace kast {
namespace {

using testing::MechScene;

class SpawnObjectTest : public MechScene {
protected:
    void SetUp() override { Open(); }
    // A failed spawn is reported with EXPECT because gtest's fatal ASSERT macros need a function
    // returning void, and this one returns a reference.
    SpawnObject& Container(const char* prefab, int count, Vec2 at = {}) {
        SceneObject* o = h.Spawn(prefab, at);
        EXPECT_NE(o, nullptr) << prefab;
        auto* c = o->GetComponent<SpawnObject>();
        c->totalGems = count;
        return *c;
    }
};

TEST_F(SpawnObjectTest, FillLaysTheHeapOnceWithinReachOfTheCentre) {
    Random::InitState(5);
    SpawnObject& water = Container("mechanics/container_water", 40, {1.0f, 2.0f});
    water.FillAtDesignTime();
    ASSERT_EQ(water.gGems.size(), 40u);
    int decorated = 0;
    for (const Ref<Unit>& u : water.gGems) {
        ASSERT_TRUE(u);
        EXPECT_EQ(u->transform().parent(), &water.transform());
        // Measured from the container's own position, not the world origin, and per axis: the heap
        // fills a square reaching kSpread each way. The small margin absorbs float rounding.
        const Vec2 d = u->transform().position() - Vec2{1.0f, 2.0f};
        EXPECT_LE(std::abs(d.x), SpawnObject::kSpread + 1e-5f);
        EXPECT_LE(std::abs(d.y), SpawnObject::kSpread + 1e-5f);
        decorated += u->effect && u->effect->activeSelf() ? 1 : 0;
    }
    EXPECT_GT(decorated, 0);
    EXPECT_LT(decorated, 40);
    EXPECT_TRUE(water.loadObjectChild);
    // Editing it again adds nothing, even with more asked for.
    water.totalGems = 60;
    // Asking for 60 would leave room for 20 more, so a count still at 40 shows that the earlier
    // fill blocks this one, not a reached total.
    water.FillAtDesignTime();
    EXPECT_EQ(water.gGems.size(), 40u);
}

TEST_F(SpawnObjectTest, FillAddsNothingWithoutATemplateOrWhenAlreadyFull) {
    SpawnObject& empty = Container("mechanics/container_stone", 5);
    empty.gInstantiate.clear();
    empty.FillAtDesignTime();
    EXPECT_TRUE(empty.gGems.empty());
    EXPECT_TRUE(empty.loadObjectChild);

    // Neither name yields a particle. The child count is checked as well as the list, so a
    // rejected object may not stay parented to the container.
    for (const char* broken : {"mechanics/no_such_particle", "mechanics/saw"}) {
        SpawnObject& bad = Container("mechanics/container_stone", 5);
        bad.gInstantiate = broken;
        bad.FillAtDesignTime();
        EXPECT_TRUE(bad.gGems.empty()) << broken;
        EXPECT_EQ(bad.transform().childCount(), 0) << broken;
    }

    SpawnObject& full = Container("mechanics/container_stone", 5);
    full.FillAtDesignTime();
    ASSERT_EQ(full.gGems.size(), 5u);
    // Holding 5 while asking for 3 must neither add particles nor trim the list.
    SpawnObject& more = Container("mechanics/container_stone", 3);
    more.gGems = full.gGems; // already holds more than it asks for
    more.FillAtDesignTime();
    EXPECT_EQ(more.gGems.size(), 5u);
}

TEST_F(SpawnObjectTest, GasFillGivesEvenParticlesTheSinkingSetting) {
    Random::InitState(9);
    SpawnObject& gas = Container("mechanics/container_gas", 6);
    gas.FillAtDesignTime();
    ASSERT_EQ(gas.gGems.size(), 6u);
    for (size_t i = 0; i < gas.gGems.size(); ++i) {
        SCOPED_TRACE(i);
        const Unit& u = *gas.gGems[i];
        // A true isGravity means floating: odd indices keep it with gravity scale 0, while indices
        // 0, 2 and 4 get false and sink at 0.1.
        EXPECT_EQ(u.isGravity, i % 2 != 0); // the template floats
        EXPECT_FLOAT_EQ(u.rid->gravityScale(), i % 2 == 0 ? 0.1f : 0.0f);
        EXPECT_GE(u.ranGas, 0.5f);
    }
}

TEST_F(SpawnObjectTest, GemHeapSetsTheBurntGemLimit) {
    struct Row {
        int gems;
        int limit;
    };
    // Heaps of 10 and 20 allow seven tenths, 7 and 14, while heaps of 3 and 1 allow their full
    // count. The limit is read after a frame has run, and each heap is destroyed before the next
    // row.
    for (Row row : {Row{10, 7}, Row{3, 3}, Row{1, 1}, Row{20, 14}}) {
        SCOPED_TRACE(row.gems);
        SpawnObject& heap = Container("mechanics/container_gems", row.gems);
        heap.FillAtDesignTime();
        h.Frames(1);
        EXPECT_EQ(gm().totalGems, row.limit);
        h.world().DestroyImmediate(heap.gameObject());
    }
}

TEST_F(SpawnObjectTest, EachLavaHeapPlaysItsAppearSoundHalfASecondIn) {
    Container("mechanics/container_lava", 0);
    Container("mechanics/container_lava", 0, {1.0f, 0.0f});
    // The two checks fall at 0.45 s and 0.55 s, either side of the half second. Both heaps are
    // empty, so the sound does not depend on having particles.
    h.Run(0.45f);
    EXPECT_EQ(Played("acLavaApear"), 0);
    h.Run(0.1f);
    EXPECT_EQ(Played("acLavaApear"), 2);
}

TEST_F(SpawnObjectTest, GasHeapStepsItsParticlesEveryFrame) {
    SpawnObject& gas = Container("mechanics/container_gas", 4);
    gas.FillAtDesignTime();
    for (const Ref<Unit>& u : gas.gGems) {
        u->timeFly = 0.5f;
    }
    // The timer starts at 0.5, so 0.3 s leaves about 0.2. The next 0.3 s passes zero, restarts it
    // at 1 and uses up about 0.1, leaving roughly 0.9.
    h.Run(0.3f);
    EXPECT_GT(gas.gGems[0]->timeFly, 0.0f);
    EXPECT_LT(gas.gGems[0]->timeFly, 0.25f);
    h.Run(0.3f);
    EXPECT_GT(gas.gGems[0]->timeFly, 0.7f); // launched and given a new second
}

// The level tool's fill: the same template and seed give the same saved heap.
TEST(LevelAuthoring, FillIsRepeatableForASeed) {
    // Each call builds its own harness, so nothing but the seed differs between layouts. Positions
    // are gathered in container and particle order, which makes the vector comparison sensitive to
    // order too.
    auto layout = [](uint64_t seed) {
        GameHarness h;
        SceneObject* level = h.Spawn("levels/fixtures/mech_water_lava.json");
        EXPECT_NE(level, nullptr);
        LevelAuthoring::FillContainers(*level, seed);
        std::vector<Vec2> out;
        for (SpawnObject* c : level->GetComponentsInChildren<SpawnObject>(true)) {
            EXPECT_EQ(c->gGems.size(), 90u);
            for (const Ref<Unit>& u : c->gGems) {
                out.push_back(u->transform().position());
            }
        }
        return out;
    };
    const std::vector<Vec2> a = layout(42);
    EXPECT_EQ(a.size(), 180u);
    EXPECT_EQ(a, layout(42));
    EXPECT_NE(a, layout(43));

    // One container at a time gives what the whole level gives when it is the only one.
    GameHarness h;
    SceneObject* c = h.Spawn("mechanics/container_water");
    c->GetComponent<SpawnObject>()->totalGems = 90;
    c->GetComponent<SpawnObject>()->FillAtDesignTime(42);
    SceneObject* d = h.Spawn("mechanics/container_water");
    d->GetComponent<SpawnObject>()->totalGems = 90;
    LevelAuthoring::FillContainers(*d, 42);
    for (size_t i = 0; i < 90; ++i) {
        EXPECT_EQ(c->GetComponent<SpawnObject>()->gGems[i]->transform().localPosition(),
                  d->GetComponent<SpawnObject>()->gGems[i]->transform().localPosition());
    }
}

} // namespace
} // namespace kast
