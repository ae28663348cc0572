/*
 * Sets up three object pools once and ties them to the game's pool-clearing hook. Awake settles
 * which manager stays, chains the hook, and then has Init build each pool through MakePool, 65
 * objects in all (30 + 30 + 5). ClearAllPool later walks the list that MakePool filled. OnDestroy
 * undoes the Instance and hook changes, but just for the manager that made them.
 */
#include "mechanics/object_pooler_manager.h"

#include "game/service_hooks.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace kast {

void ObjectPoolerManager::Describe(Fields& f) {
    f("effectWaterFirePooler", effectWaterFirePooler);
    f("effectDestroyPooler", effectDestroyPooler);
    f("arrowPooler", arrowPooler);
    f("effectWaterFirePrefab", effectWaterFirePrefab);
    f("effectDestroyPrefab", effectDestroyPrefab);
    f("arrowPrefab", arrowPrefab);
}

void ObjectPoolerManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        world().Destroy(gameObject());
        return;
    }
    Instance = this;
    // The play controller clears the pools through this hook; whoever listened before still hears it.
    m_previousHook = ServiceHooks::ClearAllPool;
    // Looks Instance up when called instead of capturing this, so a call after the manager is gone
    // skips the clearing and still reaches the earlier listener, which is held by copy.
    ServiceHooks::ClearAllPool = [previous = m_previousHook] {
        if (Instance != nullptr) {
            Instance->ClearAllPool();
        }
        if (previous) {
            previous();
        }
    };
    Init();
    world().DontDestroyOnLoad(gameObject());
}

void ObjectPoolerManager::OnDestroy() {
    // A duplicate never took over Instance or the hook, so its destruction must leave both alone.
    if (Instance == this) {
        Instance = nullptr;
        ServiceHooks::ClearAllPool = m_previousHook;
    }
}

void ObjectPoolerManager::Init() {
    MakePool(effectWaterFirePooler, "effectWaterFirePooler", effectWaterFirePrefab, kWaterFireSize);
    MakePool(effectDestroyPooler, "effectDestroyPooler", effectDestroyPrefab, kDestroySize);
    MakePool(arrowPooler, "arrowPooler", arrowPrefab, kArrowSize);
}

void ObjectPoolerManager::MakePool(Ref<ObjectPooler>& pool, const char* holderName, const std::string& prefab,
                                   int size) {
    if (pool) {
        return;
    }
    SceneObject& holder = world().CreateObject(holderName);
    auto* pooler = holder.AddComponent<ObjectPooler>();
    pooler->PoolLength = kPoolLength;
    // The template has to be set before Initialize below, which makes the copies from it.
    pooler->PooledObject = prefab;
    pool = pooler;
    go = &holder;
    holder.transform.SetParent(&transform(), true);
    pooler->Initialize(size);
    AllPool.emplace_back(pooler);
}

void ObjectPoolerManager::ClearAllPool() {
    for (const Ref<ObjectPooler>& pool : AllPool) {
        if (ObjectPooler* p = pool.Get()) {
            // Goes through the holder's children rather than PooledObjects. MakePool leaves Parent
            // empty, so new copies hang under the holder; one moved to another parent is not
            // reached here.
            for (Transform* child : p->transform().children()) {
                child->gameObject().SetActive(false);
            }
        }
    }
}

} // namespace kast
