/*
 * Enters the play scene's flow components in the component registry, each under its class name; a
 * component added to this group needs its own line here.
 */
#include "game/cam_follow.h"
#include "game/game_manager.h"
#include "game/game_registry.h"
#include "game/map_level_manager.h"
#include "game/outcome_plate.h"
#include "platform/core/type_registry.h"

namespace kast {

void RegisterGameFlowComponents() {
    ComponentRegistry::Register<GameManager>("GameManager");
    ComponentRegistry::Register<MapLevelManager>("MapLevelManager");
    ComponentRegistry::Register<CamFollow>("CamFollow");
    ComponentRegistry::Register<OutcomePlate>("OutcomePlate");
}

} // namespace kast
