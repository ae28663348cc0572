/*
 * Connects a level layout to the running GameManager. Awake gathers the key pins, Start passes on
 * the quest, and OnWin and OnLose forward the outcome to the panel routines. While no GameManager
 * exists, these calls to it are skipped.
 */
#include "game/map_level_manager.h"

#include "game/game_manager.h"
#include "platform/core/scene_object.h"

#include <algorithm>

namespace kast {

void MapLevelManager::Describe(Fields& f) {
    f("questType", questType, kQuestTypeNames);
    f("lstAllStick", lstAllStick);
    f("loadListStick", loadListStick);
}

void MapLevelManager::LoadListStick() {
    // A flag already set by content keeps the configured list as it is; otherwise key sticks among
    // the children are added, each once even if listed before.
    if (loadListStick) {
        return;
    }
    for (StickBarrier* stick : gameObject().GetComponentsInChildren<StickBarrier>()) {
        auto listed = [stick](const Ref<StickBarrier>& r) { return r.Get() == stick; };
        if (stick->key && std::none_of(lstAllStick.begin(), lstAllStick.end(), listed)) {
            lstAllStick.emplace_back(stick);
        }
    }
    loadListStick = true;
}

void MapLevelManager::Awake() {
    Instance = this;
    LoadListStick();
}

void MapLevelManager::Start() {
    GameManager* gm = GameManager::Instance;
    if (gm == nullptr) {
        return;
    }
    // LoadLevelToPlay links the layouts it creates; a hand-placed one has to link itself and set
    // playerMove here.
    if (gm->isTest) {
        gm->gameState = GameManager::GAMESTATE::PLAYING;
        gm->mapLevel = this;
        if (!lstAllStick.empty()) {
            gm->playerMove = true;
        }
    }
    gm->OnInitQuestText(questType);
}

void MapLevelManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void MapLevelManager::OnWin() {
    if (GameManager* gm = GameManager::Instance) {
        gm->ShowWinPanel();
    }
}

void MapLevelManager::OnLose() {
    if (GameManager* gm = GameManager::Instance) {
        gm->ShowLosePanel();
    }
}

} // namespace kast
