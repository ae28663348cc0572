/*
 * Checks the object pools that effects and arrows are drawn from. Spawning the manager fills three
 * pools with inactive objects and publishes it as ObjectPoolerManager::Instance. A pool hands out
 * an inactive object, the caller activates it to take it, and deactivating it gives it back. The
 * tests follow that cycle through growth, clearing, effects that end by themselves, and a second
 * manager.
 */
#include "game/service_hooks.h"
#include "mechanics/object_pooler.h"
#include "mechanics/object_pooler_manager.h"
#include "mechanics/saw.h"
#include "mech_rig.h"

namespace kast {
namespace {

class ObjectPoolerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject* o = h.Spawn("mechanics/pool_manager");
        ASSERT_NE(o, nullptr);
        manager = o->GetComponent<ObjectPoolerManager>();
        ASSERT_EQ(ObjectPoolerManager::Instance, manager);
    }
    GameHarness h;
    ObjectPoolerManager* manager = nullptr;
};

TEST_F(ObjectPoolerTest, ManagerMakesTheThreeNamedPoolsAheadOfUse) {
    ASSERT_EQ(manager->AllPool.size(), 3u);
    struct Row {
        ObjectPooler* pool;
        const char* holder;
        size_t size;
    };
    for (Row row : {Row{manager->effectWaterFirePooler.Get(), "effectWaterFirePooler", 30},
                    Row{manager->effectDestroyPooler.Get(), "effectDestroyPooler", 30},
                    Row{manager->arrowPooler.Get(), "arrowPooler", 5}}) {
        ASSERT_NE(row.pool, nullptr);
        EXPECT_EQ(row.pool->name(), row.holder);
        EXPECT_EQ(row.pool->PooledObjects.size(), row.size);
        // PoolLength reads 10 for each pool, whatever number of objects was made, so it is not the
        // pool's size.
        EXPECT_EQ(row.pool->PoolLength, 10);
        EXPECT_FALSE(row.pool->CheckPoolerObjectActive());
        EXPECT_EQ(row.pool->transform().parent(), &manager->transform());
    }
    EXPECT_EQ(manager->AllPool[2].Get(), manager->arrowPooler.Get());
    // `go` refers to the holder of the last pool in AllPool.
    EXPECT_EQ(manager->go.Get(), &manager->arrowPooler->gameObject());
    SceneObject* arrow = manager->arrowPooler->GetPooledObject();
    EXPECT_EQ(arrow->name, "arrow"); // the hostage's rule knows arrows by name
    EXPECT_EQ(arrow->tag, "arrow");
}

TEST_F(ObjectPoolerTest, HandsOutTheLowestFreeObjectAndGrowsByOneWhenAllAreInUse) {
    ObjectPooler& arrows = *manager->arrowPooler;
    std::vector<SceneObject*> taken;
    for (int i = 0; i < 5; ++i) {
        SceneObject* o = arrows.GetPooledObject();
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o, arrows.PooledObjects[static_cast<size_t>(i)].Get());
        // Activation is what marks an object as taken; without it the next call would return the
        // same one.
        o->SetActive(true);
        taken.push_back(o);
    }
    // All five are active, so a sixth is made and appended at index 5.
    SceneObject* extra = arrows.GetPooledObject();
    EXPECT_EQ(arrows.PooledObjects.size(), 6u);
    EXPECT_EQ(extra, arrows.PooledObjects[5].Get());
    EXPECT_FALSE(extra->activeSelf());
    EXPECT_EQ(extra->name, "arrow");
    // Index 3 is freed before index 1, yet 1 is handed out next: position decides, not which was
    // freed first.
    taken[3]->SetActive(false);
    taken[1]->SetActive(false);
    EXPECT_EQ(arrows.GetPooledObject(), taken[1]);
    EXPECT_EQ(arrows.PooledObjects.size(), 6u);
}

TEST_F(ObjectPoolerTest, ClearAllPoolReturnsEveryObjectIncludingOnesHandedOut) {
    for (ObjectPooler* pool : {manager->effectWaterFirePooler.Get(), manager->effectDestroyPooler.Get(),
                               manager->arrowPooler.Get()}) {
        // Seven is more than the five arrows made at first, so that pool grows by two, while the
        // effect pools have plenty.
        for (int i = 0; i < 7; ++i) {
            pool->GetPooledObject()->SetActive(true);
        }
        EXPECT_TRUE(pool->CheckPoolerObjectActive());
    }
    manager->ClearAllPool();
    for (const Ref<ObjectPooler>& pool : manager->AllPool) {
        EXPECT_FALSE(pool->CheckPoolerObjectActive());
    }
    // Clearing deactivates objects but does not shrink the list back to five.
    EXPECT_EQ(manager->arrowPooler->PooledObjects.size(), 7u); // objects stay created
}

TEST_F(ObjectPoolerTest, PlayControllersClearReachesThePools) {
    manager->arrowPooler->GetPooledObject()->SetActive(true);
    // The hook must be set by the time the manager has spawned; checked first because the next
    // line calls it.
    ASSERT_TRUE(ServiceHooks::ClearAllPool);
    ServiceHooks::ClearAllPool();
    EXPECT_FALSE(manager->arrowPooler->CheckPoolerObjectActive());
}

TEST_F(ObjectPoolerTest, EffectsHandThemselvesBackWhenTheyHavePlayed) {
    // ShowAt both places the object and activates it, so the caller need not call SetActive.
    SceneObject* puff = manager->effectDestroyPooler->ShowAt({1.0f, 1.0f});
    EXPECT_TRUE(puff->activeSelf());
    EXPECT_EQ(puff->transform.position(), (Vec2{1.0f, 1.0f}));
    h.Run(2.0f);
    EXPECT_FALSE(puff->activeSelf());
}

TEST_F(ObjectPoolerTest, SecondManagerRemovesItselfAndTheFirstKeepsItsPools) {
    SceneObject* second = h.Spawn("mechanics/pool_manager");
    ASSERT_NE(second, nullptr);
    // The extra manager is gone after this frame, so `second` must not be used below.
    h.Frames(1);
    EXPECT_EQ(ObjectPoolerManager::Instance, manager);
    EXPECT_EQ(h.world().FindObjectsOfType<ObjectPoolerManager>(true).size(), 1u);
    // Still 30 rather than 60: the second manager added nothing to the first one's pools.
    EXPECT_EQ(manager->effectWaterFirePooler->PooledObjects.size(), 30u);
}

TEST(ObjectPooler, PoolWithoutATemplateHandsOutNamedEmptyObjects) {
    GameHarness h;
    SceneObject& holder = h.world().CreateObject("sparks");
    auto* pool = holder.AddComponent<ObjectPooler>();
    // With no template, each object is built empty, named after its holder, and given the
    // components listed by name.
    pool->Initialize(2, {"Saw"});
    ASSERT_EQ(pool->PooledObjects.size(), 2u);
    SceneObject* o = pool->GetPooledObject();
    EXPECT_EQ(o->name, "sparks PooledObject");
    EXPECT_NE(o->GetComponent<Saw>(), nullptr);
    EXPECT_EQ(o->transform.parent(), &holder.transform);
    // Initializing again replaces the list instead of adding to it: one object, not three.
    pool->Initialize(1); // a new list
    EXPECT_EQ(pool->PooledObjects.size(), 1u);
}

} // namespace
} // namespace kast
