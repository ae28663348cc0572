#pragma once

#include "characters/enemy_base.h"
#include "mechanics/stick_barrier.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"

#include <array>
#include <vector>

namespace kast {

// The root of every level template: names the level's quest, keeps the key pins still in place
// and the enemies still alive, and hands the level's win or loss to the play controller.
class MapLevelManager : public Component {
public:
    enum class QUEST_TYPE : int {
        NONE = 0,
        COLLECT = 1,
        KILL = 2,
        SAVE_HOSTAGE = 3,
        OPEN_CHEST = 4,
        ALL = 5
    };
    static constexpr std::array<const char*, 6> kQuestTypeNames = {"NONE",         "COLLECT",    "KILL",
                                                                   "SAVE_HOSTAGE", "OPEN_CHEST", "ALL"};
    // The kinds of level matter.
    enum class SPAWNTYPE : int { WATER = 0, LAVA = 1, STONE = 2, GEMS = 3, GAS = 4 };
    static constexpr std::array<const char*, 5> kSpawnTypeNames = {"WATER", "LAVA", "STONE", "GEMS", "GAS"};

    // The layout being played: the newest one created.
    static inline MapLevelManager* Instance = nullptr;

    QUEST_TYPE questType = QUEST_TYPE::NONE;
    // Key pins: every one must be taken out before the hero sets off. Collected once from the
    // layout (see LoadListStick), then shrunk at run time as pins are pulled out.
    std::vector<Ref<StickBarrier>> lstAllStick;
    bool loadListStick = false; // the key pins have been collected
    // Enemies alive in the level; each adds itself on its first frame and leaves when it dies.
    std::vector<Ref<EnemyBase>> lstAllEnemies;

    // Collects the key pins once: every StickBarrier with `key` set on the root and its active
    // descendants, in hierarchy order, not already listed. Later calls change nothing. Baking a
    // template does this; a template that was never baked is collected when it is created.
    void LoadListStick();

    // Start the play controller's end-of-level sequence for a win or a loss.
    void OnWin();
    void OnLose();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) {
        m("OnWin", &MapLevelManager::OnWin);
        m("OnLose", &MapLevelManager::OnLose);
    }

    void Awake() override;
    // First frame: a layout placed by hand in a play scene in test mode takes over the level;
    // then the quest banner is shown for `questType`.
    void Start() override;
    void OnDestroy() override;
};

} // namespace kast
