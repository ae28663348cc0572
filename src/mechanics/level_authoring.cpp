/*
 * Prepares a level template in three independent steps, each of which finds its components under
 * the given root and lets them do their own work.
 */
#include "mechanics/level_authoring.h"

#include "game/map_level_manager.h"
#include "mechanics/spawn_object.h"
#include "mechanics/stick_barrier.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"

namespace kast {

void LevelAuthoring::FillContainers(SceneObject& root, uint64_t seed) {
    // Seeded once for the whole fill, so the containers share one sequence of draws: adding or
    // moving a container can change the fill of those after it.
    Random::InitState(seed);
    // Collected first: the fill adds objects under the containers while it runs.
    for (SpawnObject* container : root.GetComponentsInChildren<SpawnObject>(true)) {
        container->FillAtDesignTime();
    }
}

void LevelAuthoring::CollectKeyPins(SceneObject& root) {
    if (MapLevelManager* level = root.GetComponent<MapLevelManager>()) {
        level->LoadListStick();
    }
}

void LevelAuthoring::SavePinPositions(SceneObject& root) {
    for (StickBarrier* pin : root.GetComponentsInChildren<StickBarrier>(true)) {
        pin->SaveStartPos();
    }
}

} // namespace kast
