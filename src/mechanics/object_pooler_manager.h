#pragma once

#include "mechanics/object_pooler.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <functional>
#include <string>
#include <vector>

namespace kast {

// Owns the game's three named pools (steam where lava meets water, the puff of something burnt,
// archers' arrows). The first manager lives for the whole run, across scene loads; a manager in a
// scene loaded later removes itself. The play controller clears every pool when it leaves a level.
class ObjectPoolerManager : public Component {
public:
    static inline ObjectPoolerManager* Instance = nullptr;

    static constexpr int kWaterFireSize = 30;
    static constexpr int kDestroySize = 30;
    static constexpr int kArrowSize = 5;
    static constexpr int kPoolLength = 10;

    Ref<ObjectPooler> effectWaterFirePooler;
    Ref<ObjectPooler> effectDestroyPooler;
    Ref<ObjectPooler> arrowPooler;
    std::string effectWaterFirePrefab; // content templates of the pools
    std::string effectDestroyPrefab;
    std::string arrowPrefab;
    std::vector<Ref<ObjectPooler>> AllPool; // the pools this manager made, in creation order
    Ref<SceneObject> go;                    // the holder object made last

    // Makes every pool that is not set yet, in the order water-fire, destroy, arrow.
    void Init();
    // Deactivates every object of every pool: all effects and arrows go back at once.
    void ClearAllPool();

    void Describe(Fields& f) override;
    // The first manager becomes Instance, makes its pools and survives scene loads; a later one
    // destroys its own object.
    void Awake() override;
    void OnDestroy() override;

private:
    std::function<void()> m_previousHook; // the pool-clearing hook as it was before this manager
    void MakePool(Ref<ObjectPooler>& pool, const char* holderName, const std::string& prefab, int size);
};

} // namespace kast
